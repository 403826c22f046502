// Fixtures for launch service tests on the real service manager: a temporary installation
// tree holding the agent, product names unique to the test program and process, and the
// clean-up of services and registry records that a test (or an earlier crashed run) left.
#pragma once

#include "lwtemp.h"

#include "os/core/handle.h"
#include "os/core/win32.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

namespace lwtest {

// The directory of this test program, where the build puts the agent and lwctl too.
inline std::filesystem::path program_dir()
{
    char path[MAX_PATH];
    const DWORD n = ::GetModuleFileNameA(nullptr, path, sizeof path);
    return std::filesystem::path(std::string(path, n)).parent_path();
}

// "<prefix><pid>n<k>": unique across programs (prefix), runs (pid) and tests (k), so a
// service still marked for deletion never blocks the next test.
inline std::string unique_product(const char *prefix)
{
    static int counter = 0;
    return std::string(prefix) + std::to_string(::GetCurrentProcessId()) + "n"
        + std::to_string(++counter);
}

inline std::string read_file(const std::filesystem::path &p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline void write_file(const std::filesystem::path &p, const std::string &text)
{
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
}

// An installation tree: root\bin with the agent, root\dat for the configuration file.
struct InstallTree {
    TempDir tmp;
    std::filesystem::path root;

    // folder: a directory of the temporary one to hold the tree (a name beyond the ANSI
    // code page, say); none: the temporary directory itself.
    explicit InstallTree(const std::string &tag, const std::wstring &folder = L"")
        : tmp("lw-" + tag), root(folder.empty() ? std::filesystem::path(tmp.path())
                                                : std::filesystem::path(tmp.path()) / folder)
    {
        std::filesystem::create_directories(root / "bin");
        std::filesystem::create_directories(root / "dat");
        std::filesystem::copy_file(program_dir() / "oagentservice.exe",
                                   root / "bin" / "oagentservice.exe");
    }

    std::string bin() const { return (root / "bin").string(); }
    std::wstring wbin() const { return (root / "bin").wstring(); }
    std::string root_dir() const { return root.string(); }
    std::filesystem::path config() const { return root / "dat" / "orv_agent.cfg"; }
    void configure(const std::string &attributes) const
    {
        write_file(config(), "[Attributes]\r\n" + attributes);
    }
    // The configuration as UTF-16 with a byte order mark: names beyond the ANSI code page.
    void configure_wide(const std::wstring &attributes) const
    {
        const std::wstring text = L"\xFEFF[Attributes]\r\n" + attributes;
        write_file(config(), std::string(reinterpret_cast<const char *>(text.data()),
                                         text.size() * sizeof(wchar_t)));
    }
};

inline osl::ServiceHandle open_manager()
{
    return osl::ServiceHandle{::OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS)};
}

inline bool service_exists(const std::string &name)
{
    osl::ServiceHandle m = open_manager();
    osl::ServiceHandle s{::OpenServiceA(m.get(), name.c_str(), SERVICE_QUERY_STATUS)};
    return static_cast<bool>(s);
}

// A deleted service whose process still runs stays until the process ends (the validate
// agent ends by itself a moment after its start): polls until the name is gone.
inline bool wait_until_gone(const std::string &name, DWORD timeout_ms = 10000)
{
    for (DWORD waited = 0;; waited += 100) {
        if (!service_exists(name))
            return true;
        if (waited >= timeout_ms)
            return false;
        ::Sleep(100);
    }
}

// The service's current state, or 0 when it cannot be queried.
inline DWORD service_state(const std::string &name)
{
    osl::ServiceHandle m = open_manager();
    osl::ServiceHandle s{::OpenServiceA(m.get(), name.c_str(), SERVICE_QUERY_STATUS)};
    SERVICE_STATUS st{};
    return s && ::QueryServiceStatus(s.get(), &st) ? st.dwCurrentState : 0;
}

// Polls until the service is in state (the manager reports a start or stop a moment later).
inline bool wait_for_state(const std::string &name, DWORD state, DWORD timeout_ms = 10000)
{
    for (DWORD waited = 0;; waited += 100) {
        if (service_state(name) == state)
            return true;
        if (waited >= timeout_ms)
            return false;
        ::Sleep(100);
    }
}

struct ServiceConfig {
    bool found = false;
    DWORD type = 0;
    DWORD start_type = 0;
    std::string command;
    std::string account;
    std::string display;
};

inline ServiceConfig service_config(const std::string &name)
{
    ServiceConfig c;
    osl::ServiceHandle m = open_manager();
    osl::ServiceHandle s{::OpenServiceA(m.get(), name.c_str(), SERVICE_QUERY_CONFIG)};
    DWORD needed = 0;
    ::QueryServiceConfigA(s.get(), nullptr, 0, &needed);
    std::vector<char> buf(needed + 1);
    auto *q = reinterpret_cast<QUERY_SERVICE_CONFIGA *>(buf.data());
    if (!s || needed == 0 || !::QueryServiceConfigA(s.get(), q, needed, &needed))
        return c;
    c.found = true;
    c.type = q->dwServiceType;
    c.start_type = q->dwStartType;
    c.command = q->lpBinaryPathName ? q->lpBinaryPathName : "";
    c.account = q->lpServiceStartName ? q->lpServiceStartName : "";
    c.display = q->lpDisplayName ? q->lpDisplayName : "";
    return c;
}

// Stops (waiting up to ten seconds) and deletes a service; quiet when it is not there.
inline void delete_service(const std::string &name)
{
    osl::ServiceHandle m = open_manager();
    osl::ServiceHandle s{::OpenServiceA(m.get(), name.c_str(), SERVICE_STOP | SERVICE_QUERY_STATUS | DELETE)};
    if (!s)
        return;
    SERVICE_STATUS st{};
    if (::ControlService(s.get(), SERVICE_CONTROL_STOP, &st))
        wait_for_state(name, SERVICE_STOPPED);
    ::DeleteService(s.get());
}

inline std::string record_key(const std::string &service) { return "SOFTWARE\\" + service; }

inline bool record_exists(const std::string &service)
{
    osl::RegKey key;
    return ::RegOpenKeyExA(HKEY_LOCAL_MACHINE, record_key(service).c_str(), 0, KEY_READ, key.put())
        == ERROR_SUCCESS;
}

// A string value of the service's record, or "<none>".
inline std::string record_value(const std::string &service, const char *value)
{
    char buf[1024];
    DWORD size = sizeof buf;
    if (::RegGetValueA(HKEY_LOCAL_MACHINE, record_key(service).c_str(), value, RRF_RT_REG_SZ,
                       nullptr, buf, &size) != ERROR_SUCCESS)
        return "<none>";
    return buf;
}

inline void delete_record(const std::string &service)
{
    ::RegDeleteKeyA(HKEY_LOCAL_MACHINE, record_key(service).c_str());
}

// True when the name is "<prefix><pid>..." (or "Validate<prefix><pid>...") of a process
// that no longer runs, or of this one (a run that reused the id): left by a failed run.
inline bool is_leftover(const std::string &name, const std::string &prefix)
{
    std::string rest = name;
    if (rest.rfind("Validate", 0) == 0)
        rest = rest.substr(8);
    if (rest.rfind(prefix, 0) != 0)
        return false;
    const DWORD pid = std::strtoul(rest.c_str() + prefix.size(), nullptr, 10);
    if (pid == 0)
        return false;
    if (pid == ::GetCurrentProcessId())
        return true;
    osl::KernelHandle process{::OpenProcess(SYNCHRONIZE, FALSE, pid)};
    return !process || ::WaitForSingleObject(process.get(), 0) == WAIT_OBJECT_0;
}

// Deletes services and registry records of earlier runs of this program.
// A wide name as the leftover test reads it: what lies beyond ASCII does not matter there.
inline std::string ascii_form(const wchar_t *name)
{
    std::string s;
    for (; *name != L'\0'; ++name)
        s += *name < 0x80 ? static_cast<char>(*name) : '?';
    return s;
}

// Stops (waiting up to ten seconds) and deletes a service named beyond the ANSI code page.
inline void delete_service(const std::wstring &name)
{
    osl::ServiceHandle m{::OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS)};
    osl::ServiceHandle s{::OpenServiceW(m.get(), name.c_str(), SERVICE_STOP | SERVICE_QUERY_STATUS | DELETE)};
    if (!s)
        return;
    SERVICE_STATUS st{};
    if (::ControlService(s.get(), SERVICE_CONTROL_STOP, &st))
        for (int i = 0; i < 100 && ::QueryServiceStatus(s.get(), &st) && st.dwCurrentState != SERVICE_STOPPED; ++i)
            ::Sleep(100);
    ::DeleteService(s.get());
}

// Deletes the services and records that earlier runs of the tests with this prefix left
// (and the names in also): wide, so that names beyond the ANSI code page go too.
inline void sweep(const std::string &prefix, const std::vector<std::string> &also = {})
{
    std::vector<std::wstring> names;
    for (const std::string &n : also)
        names.emplace_back(n.begin(), n.end());
    {
        osl::ServiceHandle m{::OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ENUMERATE_SERVICE)};
        DWORD needed = 0, count = 0, resume = 0;
        ::EnumServicesStatusW(m.get(), SERVICE_WIN32, SERVICE_STATE_ALL, nullptr, 0, &needed, &count, &resume);
        std::vector<char> buf(needed + 2);
        resume = 0;
        auto *list = reinterpret_cast<ENUM_SERVICE_STATUSW *>(buf.data());
        if (m && ::EnumServicesStatusW(m.get(), SERVICE_WIN32, SERVICE_STATE_ALL, list, needed,
                                       &needed, &count, &resume))
            for (DWORD i = 0; i < count; ++i)
                if (is_leftover(ascii_form(list[i].lpServiceName), prefix))
                    names.push_back(list[i].lpServiceName);
    }
    for (const std::wstring &n : names)
        delete_service(n);

    std::vector<std::wstring> keys;
    for (const std::string &n : also)
        keys.emplace_back(n.begin(), n.end());
    osl::RegKey software;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE", 0, KEY_READ, software.put()) != ERROR_SUCCESS)
        return;
    wchar_t name[256];
    for (DWORD i = 0;; ++i) {
        DWORD size = 256;
        if (::RegEnumKeyExW(software.get(), i, name, &size, nullptr, nullptr, nullptr, nullptr)
            != ERROR_SUCCESS)
            break;
        if (is_leftover(ascii_form(name), prefix))
            keys.push_back(name);
    }
    for (const std::wstring &k : keys)
        ::RegDeleteKeyW(HKEY_LOCAL_MACHINE, (L"SOFTWARE\\" + k).c_str());
}

// Sets or clears (null) an environment variable for this process and puts it back.
class EnvOverride {
public:
    EnvOverride(const char *name, const char *value) : name_(name)
    {
        char buf[1024];
        const DWORD n = ::GetEnvironmentVariableA(name, buf, sizeof buf);
        had_ = n > 0 && n < sizeof buf;
        if (had_)
            old_.assign(buf, n);
        ::SetEnvironmentVariableA(name, value);
    }
    ~EnvOverride() { ::SetEnvironmentVariableA(name_.c_str(), had_ ? old_.c_str() : nullptr); }
    EnvOverride(const EnvOverride &) = delete;
    EnvOverride &operator=(const EnvOverride &) = delete;

private:
    std::string name_;
    std::string old_;
    bool had_ = false;
};

} // namespace lwtest
