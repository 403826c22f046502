// Window lookup against a real window program; needs a display (runs under Xvfb).
#include "os/core/os_layer.h"
#include "os/core/handle.h"
#include "os/core/win32.h"

#include "lwchild.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

const char kProbe[] = "lw_window_probe.exe";   // built beside the tests
const char kProbeClass[] = "LwWindowProbe";

std::string exe_path()
{
    char path[MAX_PATH];
    const DWORD n = ::GetModuleFileNameA(nullptr, path, sizeof path);
    return std::string(path, n);
}

std::string probe_path()
{
    const std::string self = exe_path();
    return self.substr(0, self.rfind('\\') + 1) + kProbe;
}

std::string title(HWND w)
{
    if (w == nullptr)
        return "(none)";
    char text[64] = "";
    ::GetWindowTextA(w, text, sizeof text);
    return text;
}

// One window program for the suite: started once, closed at the end however the tests went.
class WindowLookup : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        const std::string event = "lw_window_probe_" + std::to_string(::GetCurrentProcessId());
        const osl::KernelHandle ready{::CreateEventA(nullptr, TRUE, FALSE, event.c_str())};
        probe_ = std::make_unique<lwtest::Child>("\"" + probe_path() + "\" " + event);
        if (!ready || !probe_->started())
            return;
        // Up, or gone without coming up; no bound of our own (see lwtest::Child::wait).
        const HANDLE waits[] = {ready.get(), probe_->process()};
        if (::WaitForMultipleObjects(2, waits, FALSE, INFINITE) == WAIT_OBJECT_0)
            main_ = ::FindWindowA(kProbeClass, "lw main");
    }
    static void TearDownTestSuite()
    {
        // Asked to close it ends by itself; without a window to ask, the probe is ended.
        if (main_ != nullptr && ::PostMessageA(main_, WM_CLOSE, 0, 0))
            probe_->wait();
        probe_.reset();
        main_ = nullptr;
    }
    void SetUp() override { ASSERT_NE(main_, nullptr) << "the window program did not come up"; }

    static std::unique_ptr<lwtest::Child> probe_;
    static HWND main_;
};

std::unique_ptr<lwtest::Child> WindowLookup::probe_;
HWND WindowLookup::main_ = nullptr;

// The probe's windows as the lookup walks them: the ones it must pass over come before the
// main window, so a lookup that took any of them would stop there.
TEST_F(WindowLookup, DecoysComeFirstInTheWalk)
{
    std::vector<std::string> order;
    for (HWND w = ::GetWindow(::GetDesktopWindow(), GW_CHILD); w != nullptr; w = ::GetWindow(w, GW_HWNDNEXT)) {
        char cls[64] = "";
        ::GetClassNameA(w, cls, sizeof cls);
        if (std::string(cls) == kProbeClass)
            order.push_back(title(w));
    }
    ASSERT_FALSE(order.empty());
    EXPECT_EQ(order.back(), "lw main");
    EXPECT_EQ(order.size(), 4u) << "owned, hidden, disabled and main; the child is no top-level window";
}

TEST_F(WindowLookup, FindsTheVisibleMainWindow)
{
    const std::string path = probe_path();
    for (const std::string &name : {path, std::string(kProbe), std::string("LW_WINDOW_PROBE.EXE"),
                                    std::string("C:\\elsewhere\\Lw_Window_Probe.exe"),
                                    std::string("window_probe")}) {
        SCOPED_TRACE(name);
        HWND w = os_get_hwnd_from_module_name(name.c_str());
        EXPECT_EQ(w, main_) << "took '" << title(w) << "'";
    }
}

// The module is the one behind the window in its own process: our executable shares the
// probe's instance handle value, yet our process shows no window.
TEST_F(WindowLookup, OtherProgramsFindNothing)
{
    EXPECT_EQ(os_get_hwnd_from_module_name(exe_path().c_str()), nullptr);
    EXPECT_EQ(os_get_hwnd_from_module_name("lw_exec_probe.exe"), nullptr);
    EXPECT_EQ(os_get_hwnd_from_module_name((probe_path() + "\\").c_str()), nullptr);
    // An empty name is part of every module's name; it must not pick the probe's window.
    EXPECT_EQ(os_get_hwnd_from_module_name(""), nullptr);
}

TEST_F(WindowLookup, ActivateDoesNothing)
{
    EXPECT_EQ(os_activate_window_from_module_name(probe_path().c_str()), 0);
    EXPECT_EQ(os_get_hwnd_from_module_name(kProbe), main_);
}

} // namespace
