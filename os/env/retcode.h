// Return-code texts: the process-wide state that the layer's initialisation and shutdown
// manage.
#pragma once

namespace osl::env {

// Seeds the initialising thread's random sequence with the process id. The return-code
// lock needs no creation: it exists for the whole life of the process.
void retcode_startup() noexcept;

// Releases the library's catalog. Texts asked for afterwards load the catalog for the one
// request and release it again, so nothing outlives the shutdown.
void retcode_shutdown() noexcept;

// The catalog the texts come from, "yosifs_msg" unless a test names another (an absolute
// path, say); a loaded catalog is released so the next request loads the new one.
void retcode_set_catalog(const char *name) noexcept;

} // namespace osl::env
