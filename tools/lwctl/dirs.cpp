// lwctl pack | unpack | tmpdir
#include "commands.h"
#include "output.h"

#include "os/core/os_layer.h"
#include "service/text.h"

#include <clocale>
#include <string>

namespace lwctl {

namespace {

// The layer's text for a status code, for the error line.
int failed(const wchar_t *what, int32_t rc)
{
    std::wstring code;
    for (auto v = static_cast<uint32_t>(rc); code.empty() || v != 0; v >>= 4)
        code.insert(code.begin(), L"0123456789ABCDEF"[v & 0xF]);
    err({L"lwctl: ", what, L" failed (0x", code, L"): ", status_text(rc), L"\n"});
    return kExitFailed;
}

// Runs one of the layer's archive calls on the two arguments in the ANSI code page.
int archive(const Invocation &inv, const wchar_t *what, int32_t (*call)(const char *, const char *))
{
    std::string from;
    std::string to;
    if (!ansi_argument(inv.args[0], from) || !ansi_argument(inv.args[1], to))
        return kExitFailed;
    os_setlocale(LC_ALL, "");       // names may hold double-byte characters
    const int32_t rc = call(from.c_str(), to.c_str());
    return rc == OS_RC_SUCCESS ? kExitOk : failed(what, rc);
}

} // namespace

int cmd_pack(const Invocation &inv)
{
    return archive(inv, L"pack", [](const char *dir, const char *file) { return os_dir2file(dir, file, 0); });
}

int cmd_unpack(const Invocation &inv)
{
    return archive(inv, L"unpack", [](const char *file, const char *dir) { return os_file2dir(file, dir); });
}

int cmd_tmpdir(const Invocation &)
{
    os_setlocale(LC_ALL, "");
    char temp[OS_PATH_SIZE];
    char persist[OS_PATH_SIZE];
    if (os_get_tmp_dir(-1, 0, temp) == nullptr) {
        err({L"lwctl: no usable temporary directory\n"});
        return kExitFailed;
    }
    out({L"temporary: ", svc::from_ansi(temp), L"\n"});
    if (os_create_persistent_dir(persist) == nullptr) {
        err({L"lwctl: the persistent directory cannot be created\n"});
        return kExitFailed;
    }
    out({L"persistent: ", svc::from_ansi(persist), L"\n"});
    return kExitOk;
}

} // namespace lwctl
