// A window program the window lookup tests find. It shows one main window and, above it in
// the window order, windows a lookup must pass over: an owned popup, a hidden top-level
// window and a disabled one; the main window also has a child. When all are up it signals
// the event named on its command line; it ends when its main window is closed, or after
// two minutes so that a failed test never leaves it behind.
#include "os/core/win32.h"

namespace {

constexpr char kClass[] = "LwWindowProbe";
constexpr UINT_PTR kLifetimeTimer = 1;
constexpr UINT kLifetimeMs = 120000;
HWND g_main = nullptr;

LRESULT CALLBACK window_proc(HWND w, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_TIMER:
        ::PostQuitMessage(0);
        return 0;
    case WM_DESTROY:
        if (w == g_main)
            ::PostQuitMessage(0);
        return 0;
    default:
        return ::DefWindowProcA(w, msg, wp, lp);
    }
}

HWND make(const char *title, DWORD style, HWND parent, int x)
{
    return ::CreateWindowExA(0, kClass, title, style, x, 40, 200, 120, parent, nullptr,
                             ::GetModuleHandleA(nullptr), nullptr);
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR command_line, int)
{
    WNDCLASSA wc{};
    wc.lpfnWndProc = window_proc;
    wc.hInstance = instance;
    wc.lpszClassName = kClass;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    if (!::RegisterClassA(&wc))
        return 1;

    g_main = make("lw main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, 10);
    if (g_main == nullptr)
        return 1;
    make("lw child", WS_CHILD | WS_VISIBLE, g_main, 5);
    make("lw disabled", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_DISABLED, nullptr, 220);
    make("lw hidden", WS_OVERLAPPEDWINDOW, nullptr, 430);
    make("lw owned", WS_POPUP | WS_CAPTION | WS_VISIBLE, g_main, 640);
    ::SetTimer(g_main, kLifetimeTimer, kLifetimeMs, nullptr);

    if (HANDLE ready = ::OpenEventA(EVENT_MODIFY_STATE, FALSE, command_line)) {
        ::SetEvent(ready);
        ::CloseHandle(ready);
    }
    MSG msg;
    while (::GetMessageA(&msg, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
    }
    return 0;
}
