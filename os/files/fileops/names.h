// The layer's module name: which loaded module the module-directory queries ask about.
#pragma once

namespace osl::files {

constexpr const char *kDefaultModuleName = "yosifs32.dll";

// Replaces the module name with at most 124 bytes of name, never ending inside a
// double-byte character; a null name keeps the current one. Plain stores, no lock: the
// layer's initialisation calls it once, early, before other threads use the layer.
void set_module_name(const char *name) noexcept;

} // namespace osl::files
