// A real message box; needs a display (runs under Xvfb). The box is answered from a second
// thread, and a box that never shows ends the wait instead of leaving the test hanging.
#include "os/core/os_layer.h"
#include "os/core/win32.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace {

constexpr int kWaitMs = 20000;

struct Seen {
    bool box = false;
    bool text = false;
    bool button = false;
};

struct FindText {
    const char *text;
    bool found;
};

BOOL CALLBACK find_text(HWND w, LPARAM lp)
{
    auto *f = reinterpret_cast<FindText *>(lp);
    char text[256] = "";
    ::GetWindowTextA(w, text, sizeof text);
    if (std::string(text) == f->text)
        f->found = true;
    return !f->found;
}

// Waits for the box with the caption, reads its text and presses the button; after the
// wait, a quit message ends the box's modal loop on the calling thread.
void answer(DWORD box_thread, const char *caption, const char *text, int button, Seen *seen)
{
    for (int waited = 0; waited < kWaitMs; waited += 50) {
        // Visible once its controls are made.
        HWND box = ::FindWindowA(nullptr, caption);
        if (box == nullptr || !::IsWindowVisible(box)) {
            ::Sleep(50);
            continue;
        }
        seen->box = true;
        FindText f{text, false};
        ::EnumChildWindows(box, find_text, reinterpret_cast<LPARAM>(&f));
        seen->text = f.found;
        HWND b = ::GetDlgItem(box, button);
        seen->button = b != nullptr;
        if (b != nullptr)
            ::PostMessageA(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), reinterpret_cast<LPARAM>(b));
        else
            ::PostThreadMessageA(box_thread, WM_QUIT, 0, 0);
        return;
    }
    ::PostThreadMessageA(box_thread, WM_QUIT, 0, 0);
}

TEST(MessageBoxes, ShowsABoxAndGivesItsAnswer)
{
    struct Case {
        const char *name;
        unsigned type;
        int button;
    };
    const Case cases[] = {
        {"Ok", MB_OK, IDOK},
        {"YesNoAnsweredNo", MB_YESNO | MB_ICONQUESTION, IDNO},
        {"YesNoAnsweredYes", MB_YESNO, IDYES},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string caption = std::string("lw box ") + c.name + " " +
                                    std::to_string(::GetCurrentProcessId());
        const char text[] = "Is this box real?";
        Seen seen;
        std::thread helper(answer, ::GetCurrentThreadId(), caption.c_str(), text, c.button, &seen);
        const int rc = os_messagebox(nullptr, text, caption.c_str(), c.type);
        helper.join();
        MSG stray;   // a quit message the box did not take
        ::PeekMessageA(&stray, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
        EXPECT_TRUE(seen.box) << "no box appeared";
        EXPECT_TRUE(seen.text);
        EXPECT_TRUE(seen.button);
        EXPECT_EQ(rc, c.button);
    }
}

} // namespace
