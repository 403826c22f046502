#include "os/core/os_layer.h"
#include "os/core/win32.h"

#include "lwchild.h"
#include "lwtemp.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

namespace {

const char kProbe[] = "lw_exec_probe.exe";   // built beside the tests

std::string exe_dir()
{
    char path[MAX_PATH];
    const DWORD n = ::GetModuleFileNameA(nullptr, path, sizeof path);
    std::string s(path, n);
    return s.substr(0, s.rfind('\\'));
}

std::string exe_name()
{
    char path[MAX_PATH];
    const DWORD n = ::GetModuleFileNameA(nullptr, path, sizeof path);
    std::string s(path, n);
    return s.substr(s.rfind('\\') + 1);
}

std::string working_dir()
{
    char cwd[MAX_PATH] = "";
    ::GetCurrentDirectoryA(sizeof cwd, cwd);
    return cwd;
}

bool same_path(const std::string &a, const std::string &b)
{
    return ::lstrcmpiA(a.c_str(), b.c_str()) == 0;
}

// The English catalog text of a program-start error: the catalog for other languages may
// not exist, and the layer then falls back to English.
std::string start_error(int code, const char *what)
{
    std::string s = "The program cannot be started (error " + std::to_string(code) + ")";
    return *what != '\0' ? s + ": " + what : s + ".";
}

// ---- process id and name -------------------------------------------------------------------

TEST(Process, IdIsTheSystems)
{
    EXPECT_EQ(os_get_process_id(), ::GetCurrentProcessId());
}

TEST(Process, NameFitsOrIsCut)
{
    const std::string name = exe_name();   // files_tests.exe
    ASSERT_GT(name.size(), 4u);
    struct Case {
        const char *name;
        int out_len;
        int result;
        std::string text;
    };
    const Case cases[] = {
        {"Roomy", 100, static_cast<int>(name.size()), name},
        {"ExactFit", static_cast<int>(name.size()) + 1, static_cast<int>(name.size()), name},
        {"OneShort", static_cast<int>(name.size()), -1, name.substr(0, name.size() - 1)},
        {"Five", 5, -1, name.substr(0, 4)},
        {"Two", 2, -1, name.substr(0, 1)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        char out[128];
        std::memset(out, '#', sizeof out);
        EXPECT_EQ(os_get_process_name(out, c.out_len), c.result);
        EXPECT_EQ(std::string(out), c.text);
        EXPECT_EQ(out[c.out_len], '#') << "written past out_len";
    }
    char out[4] = "###";
    EXPECT_EQ(os_get_process_name(out, 1), -1);
    EXPECT_EQ(os_get_process_name(out, 0), -1);
    EXPECT_EQ(os_get_process_name(out, -5), -1);
    EXPECT_STREQ(out, "###");
    EXPECT_EQ(os_get_process_name(nullptr, 100), -1);
}

// ---- process exit --------------------------------------------------------------------------

// Runs the probe and gives its exit code; -1 when it cannot be run.
DWORD run_probe(const std::string &args)
{
    return lwtest::run("\"" + exe_dir() + "\\" + kProbe + "\" " + args).code;
}

// os_exit_process ends the process with the code and runs nothing of the runtime's exit;
// a plain return from main shows that the probe's exit handler would have left its mark.
TEST(Process, ExitEndsAtOnceWithTheCode)
{
    lwtest::TempDir tmp;
    ASSERT_TRUE(tmp.ok());
    const std::string returned = tmp / "returned";
    const std::string exited = tmp / "exited";
    EXPECT_EQ(run_probe("return 7 \"" + returned + "\""), 7u);
    EXPECT_NE(::GetFileAttributesA(returned.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(run_probe("exit 7 \"" + exited + "\""), 7u);
    EXPECT_EQ(::GetFileAttributesA(exited.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(run_probe("exit -3 \"" + exited + "\""), static_cast<DWORD>(-3));
}

// ---- program start -------------------------------------------------------------------------

// os_win_exec moves the whole process's working directory: put it back after each test.
class WinExec : public testing::Test {
protected:
    void SetUp() override
    {
        saved_ = working_dir();
        ASSERT_TRUE(tmp_.ok());
    }
    void TearDown() override { ::SetCurrentDirectoryA(saved_.c_str()); }

    // Waits for the probe's report: its working directory and its command line.
    static bool wait_report(const std::string &path, std::string *cwd, std::string *line)
    {
        for (int i = 0; i < 300; ++i) {
            std::ifstream in(path);
            if (in && std::getline(in, *cwd) && std::getline(in, *line))
                return true;
            ::Sleep(100);
        }
        return false;
    }

    std::string saved_;
    lwtest::TempDir tmp_;
};

// The program runs in the given directory, which stays the process's working directory.
TEST_F(WinExec, StartsTheProgramInWorkDir)
{
    const std::string report = tmp_ / "report.txt";
    const std::string command = "\"" + exe_dir() + "\\" + kProbe + "\" write \"" + report + "\"";
    char text[1024];
    std::memset(text, '#', sizeof text);
    const int rc = os_win_exec(command.c_str(), text, tmp_.path().c_str(), OS_LANG_ENGLISH);
    EXPECT_GT(rc, 32);
    EXPECT_STREQ(text, "");
    EXPECT_TRUE(same_path(working_dir(), tmp_.path())) << working_dir();
    std::string cwd, line;
    ASSERT_TRUE(wait_report(report, &cwd, &line)) << "the program did not run";
    EXPECT_TRUE(same_path(cwd, tmp_.path())) << cwd;
    EXPECT_EQ(line, command);
}

// Without a directory the program starts in the layer's module directory; no module of
// the layer's name is loaded here, so that is the test program's directory.
TEST_F(WinExec, NullWorkDirIsTheModuleDirectory)
{
    ::SetCurrentDirectoryA(tmp_.path().c_str());
    const std::string report = tmp_ / "report.txt";
    const std::string command = std::string(kProbe) + " write \"" + report + "\"";
    char text[1024] = "";
    EXPECT_GT(os_win_exec(command.c_str(), text, nullptr, OS_LANG_ENGLISH), 32) << text;
    EXPECT_TRUE(same_path(working_dir(), exe_dir())) << working_dir();
    std::string cwd, line;
    ASSERT_TRUE(wait_report(report, &cwd, &line)) << "the program did not run";
    EXPECT_TRUE(same_path(cwd, exe_dir())) << cwd;
}

// Failures give WinExec's code and its text, with the code in it, in the language asked
// for. The catalog ships in English only, so every language reads the English text.
TEST_F(WinExec, FailuresGiveTheirText)
{
    const std::string bad = tmp_.file("bad.exe", "this is no program\r\n");
    struct Case {
        const char *name;
        std::string command;
        int result;
        const char *what;
    };
    const Case cases[] = {
        {"MissingProgram", "\"" + (tmp_ / "missing.exe") + "\"", 2, "the file was not found."},
        {"MissingDirectory", "\"" + (tmp_ / "nodir\\missing.exe") + "\"", 2, "the file was not found."},
        {"NotAProgram", "\"" + bad + "\"", 11, "the file is not a valid program."},
    };
    for (const int lang : {OS_LANG_ENGLISH, OS_LANG_JAPANESE, 2 /* the system's */}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.name) + " lang " + std::to_string(lang));
            char text[1024];
            std::memset(text, '#', sizeof text);
            EXPECT_EQ(os_win_exec(c.command.c_str(), text, tmp_.path().c_str(), lang), c.result);
            EXPECT_EQ(std::string(text), start_error(c.result, c.what));
        }
    }
}

TEST_F(WinExec, NullCommand)
{
    char text[1024];
    std::memset(text, '#', sizeof text);
    EXPECT_EQ(os_win_exec(nullptr, text, tmp_.path().c_str(), OS_LANG_ENGLISH), -1);
    EXPECT_STREQ(text, "The program cannot be started: no command was given.");
    EXPECT_TRUE(same_path(working_dir(), saved_)) << "moved the working directory";
    EXPECT_EQ(os_win_exec(nullptr, nullptr, nullptr, OS_LANG_ENGLISH), -1);
    // Without a text buffer the program still starts.
    const std::string report = tmp_ / "report.txt";
    const std::string command = std::string(kProbe) + " write \"" + report + "\"";
    EXPECT_GT(os_win_exec(command.c_str(), nullptr, exe_dir().c_str(), OS_LANG_ENGLISH), 32);
    std::string cwd, line;
    EXPECT_TRUE(wait_report(report, &cwd, &line));
}

// ---- error texts ---------------------------------------------------------------------------

struct ErrorCase {
    const char *name;
    int code;
    const char *winexec;     // the text's end after the code
    const char *shellexec;
};

const ErrorCase kErrorCases[] = {
    {"NoResources", 0, "the system is out of memory or resources.", "the system is out of memory or resources."},
    {"FileNotFound", 2, "the file was not found.", "the file was not found."},
    {"PathNotFound", 3, "the path was not found.", "the path was not found."},
    {"BadFormat", 11, "the file is not a valid program.", "the file is not a valid program."},
    {"AssocIncomplete", 27, "", "the file association is incomplete."},
    {"DdeBusy", 30, "", "the DDE transaction is busy."},
    {"DdeFail", 29, "", "the DDE transaction failed."},
    {"DdeTimeout", 28, "", "the DDE transaction timed out."},
    {"NoAssoc", 31, "", "no program is associated with the file."},
    {"Share", 26, "", "a sharing violation occurred."},
    {"AccessDenied", 5, "", ""},
    {"Negative", -1, "", ""},
    {"Sixteen", 16, "", ""},
};

class ExecErrorText : public testing::TestWithParam<ErrorCase> {};

TEST_P(ExecErrorText, EachTableAndItsFallback)
{
    const ErrorCase &c = GetParam();
    char out[1024];
    const std::string winexec = start_error(c.code, c.winexec);
    EXPECT_EQ(os_get_winexec_error_str(c.code, out, sizeof out, OS_LANG_ENGLISH),
              static_cast<int>(winexec.size()));
    EXPECT_EQ(std::string(out), winexec);
    const std::string shellexec = start_error(c.code, c.shellexec);
    EXPECT_EQ(os_get_shellexec_error_str(c.code, out, sizeof out, OS_LANG_ENGLISH),
              static_cast<int>(shellexec.size()));
    EXPECT_EQ(std::string(out), shellexec);
}

INSTANTIATE_TEST_SUITE_P(Codes, ExecErrorText, testing::ValuesIn(kErrorCases),
                         [](const auto &info) { return info.param.name; });

// The text is cut to the caller's size, terminator included, and nothing lies past it.
TEST(ExecErrorTextBuffer, CutToOutSize)
{
    const std::string full = start_error(2, "the file was not found.");
    for (const int size : {1, 2, 10, static_cast<int>(full.size()), static_cast<int>(full.size()) + 1}) {
        SCOPED_TRACE(size);
        char out[128];
        std::memset(out, '#', sizeof out);
        const std::string want = full.substr(0, static_cast<size_t>(size) - 1);
        EXPECT_EQ(os_get_winexec_error_str(2, out, size, OS_LANG_ENGLISH), static_cast<int>(want.size()));
        EXPECT_EQ(std::string(out), want);
        EXPECT_EQ(out[size], '#') << "written past out_size";
    }
    char out[4] = "###";
    EXPECT_EQ(os_get_winexec_error_str(2, out, 0, OS_LANG_ENGLISH), 0);
    EXPECT_EQ(os_get_shellexec_error_str(2, out, -1, OS_LANG_ENGLISH), 0);
    EXPECT_STREQ(out, "###");
    EXPECT_EQ(os_get_winexec_error_str(2, nullptr, 100, OS_LANG_ENGLISH), 0);
}

// ---- windows without a display -------------------------------------------------------------

TEST(WindowLookup, BadPaths)
{
    EXPECT_EQ(os_get_hwnd_from_module_name(nullptr), nullptr);
    EXPECT_EQ(os_get_hwnd_from_module_name("C:\\dir\\"), nullptr);
    EXPECT_EQ(os_get_hwnd_from_module_name(std::string(4096, 'a').c_str()), nullptr);
    EXPECT_EQ(os_get_hwnd_from_module_name("no_such_program.exe"), nullptr);
    EXPECT_EQ(os_activate_window_from_module_name(nullptr), 0);
    EXPECT_EQ(os_activate_window_from_module_name("explorer.exe"), 0);
}

} // namespace
