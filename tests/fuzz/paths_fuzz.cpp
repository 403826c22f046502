// Path texts: validation, splitting, network-path translation and registry full paths,
// each against the rule where it is exact and against the guard pages everywhere.
#include "fuzz.h"

#include <cstdlib>

namespace {

// The seeds hold drive, UNC, relative and Unix-style paths, 8.3 names, names of more than eight
// bytes, doubled separators and multi-byte sequences.
const fuzz::Grammar kPaths{
    {"", "C:\\data\\f.txt", "\\\\srv\\share\\f", "data\\f", "ABCDEFGH.TXT", "a\\b", "C:", "C:\\",
     "\\\\", "dir\\\\sub\\", "x.y.z", "\x95\x5C" "b.txt", "C:\\\x95\x5C\\d", "/unix/p", "a:b", ".",
     "..\\..\\f", "\x82\xA0\x82\xA2.ext"},
    {"\\", "\\\\", "/", ":", ".", "C:", "Z:", "a", "ABCDEFGHIJKL", "*", "?", "\"", "<", "|", " ",
     "\x95\x5C", "\x82\xA0", "\x81", "ext", "\\\\srv"},
};

// False whenever double-byte mode is off, whatever the byte.
bool lead(const char *p) { return os_is_dbcs_on() && ::IsDBCSLeadByte(static_cast<BYTE>(*p)); }

// A double-byte character: a lead byte takes the byte after it unchecked, unless that is
// the terminator (as the system reads a name).
bool pair(const char *p) { return lead(p) && p[1] != '\0'; }

// os_is_drive asks the system each time; the model asks once per letter.
bool drive(unsigned char letter)
{
    // 0 means not yet asked, 1 a drive, 2 not a drive; the table is static, so answers carry over
    // between tests.
    static int known[256];
    if (known[letter] == 0)
        known[letter] = os_is_drive(letter) ? 1 : 2;
    return known[letter] == 1;
}

bool dos_clean_model(const std::string &name)
{
    // An 8.3 name: at most 12 bytes, a base of at most 8 bytes, at most one dot, and an extension
    // of 1 to 3 bytes. "ABCDEFGH.TXT" passes; "ABCDEFGHI" fails at the end and "ABCDEFGHI.T" fails
    // at its dot, each with 9 base bytes.
    if (name.empty() || name.size() > 12)
        return false;
    size_t n = 0;
    bool dot = false;
    const char *p = name.c_str();
    while (*p != '\0') {
        // A pair counts two bytes toward the limits and skips the character check.
        if (pair(p)) {
            p += 2;
            n += 2;
            continue;
        }
        if (*p == '.') {
            if (dot || n > 8)
                return false;
            dot = true;
            // strlen counts bytes, so a pair in the extension counts as two.
            if (std::strlen(p + 1) > 3)
                return false;
            // "ABC." has an empty extension. The character after the dot is checked as
            // any other: a double-byte one is allowed, as the header says.
            if (p[1] == '\0')
                return false;
            ++p;
            ++n;
            continue;
        }
        if (!os_is_dos_char(static_cast<unsigned char>(*p)))
            return false;
        ++p;
        ++n;
    }
    // After a dot, the base and the extension were both checked on the way.
    return dot || n <= 8;
}

bool win32_clean_model(const std::string &name)
{
    // One to 256 bytes, with each single byte a valid Win32 character and each pair taken as it
    // is.
    if (name.empty() || name.size() > 256)
        return false;
    for (const char *p = name.c_str(); *p != '\0';) {
        if (pair(p)) {
            p += 2;
            continue;
        }
        if (!os_is_win32_char(static_cast<unsigned char>(*p)))
            return false;
        ++p;
    }
    return true;
}

// Components between backslashes found at character starts (runs give no empty ones).
std::vector<std::string> components(const std::string &s)
{
    std::vector<std::string> out;
    std::string cur;
    for (const char *p = s.c_str(); *p != '\0';) {
        const size_t k = pair(p) ? 2 : 1;
        // Only a backslash at a character start separates: "dir\\\\sub\\" gives "dir" and "sub",
        // while a backslash that is a trail byte stays inside its component.
        if (k == 1 && *p == '\\') {
            if (!cur.empty())
                out.push_back(cur);
            cur.clear();
        } else {
            cur.append(p, k);
        }
        p += k;
    }
    if (!cur.empty())
        out.push_back(cur);
    return out;
}

bool dir_name_model(const std::string &path, bool win32)
{
    if (path.empty())
        return false;
    // The prefix skipped is "X:\\" for a letter that is a drive, or "\\\\" in the Win32 form.
    // "C:\\" alone leaves no components and is invalid.
    size_t skip = 0;
    if (path.size() > 2) {
        if (drive(static_cast<unsigned char>(path[0])) && path[1] == ':' && path[2] == '\\')
            skip = 3;
        else if (win32 && path[0] == '\\' && path[1] == '\\')
            skip = 2;
    }
    const std::string rest = path.substr(skip);
    if (rest.size() >= 2048)
        return false;
    const std::vector<std::string> parts = components(rest);
    if (parts.empty())
        return false;
    for (const std::string &c : parts)
        if (!(win32 ? win32_clean_model(c) : dos_clean_model(c)))
            return false;
    return true;
}

TEST(Fuzz, PathValidation)
{
    fuzz::Arena arena;
    fuzz::run("path_validation", kPaths, 3000, [&](const std::string &input) {
        const char *p = arena.place_text(input);
        const std::string s(p);
        ASSERT_EQ(os_is_valid_dos_clean_dir(p), dos_clean_model(s) ? 1 : 0);
        ASSERT_EQ(os_is_valid_win32_clean_dir(p), win32_clean_model(s) ? 1 : 0);
        ASSERT_EQ(os_is_valid_dos_dir_name(p), dir_name_model(s, false) ? 1 : 0);
        ASSERT_EQ(os_is_valid_win32_dir_name(p), dir_name_model(s, true) ? 1 : 0);
        // UNC is judged on the first two bytes alone.
        ASSERT_EQ(os_is_unc_path(p), s.size() >= 2 && s[0] == '\\' && s[1] == '\\' ? 1 : 0);
        // Only the range of the answer is checked.
        const int abs = os_is_absolute_path_name(p);
        ASSERT_TRUE(abs == 0 || abs == 1);
    });
}

TEST(Fuzz, PathSplitting)
{
    // A separate arena for each output, so each buffer ends at its own guard page.
    fuzz::Arena in, a_drive, a_dir, a_fname, a_ext;
    fuzz::run("path_split", kPaths, 20000, [&](const std::string &input) {
        const char *p = in.place_text(input);
        const std::string s(p);
        // Room for a letter, a colon and the terminator.
        char *drive = a_drive.reserve(3);
        char *dir = a_dir.reserve(256);
        char *fname = a_fname.reserve(256);
        char *ext = a_ext.reserve(256);
        const int32_t rc = os_split_path(p, drive, dir, fname, ext);
        ASSERT_TRUE(a_drive.canary_intact() && a_dir.canary_intact() && a_fname.canary_intact() &&
                    a_ext.canary_intact());
        // Terminated within their sizes: strnlen stops before the guard page.
        ASSERT_LT(strnlen(drive, 3), 3u);
        ASSERT_LT(strnlen(dir, 256), 256u);
        ASSERT_LT(strnlen(fname, 256), 256u);
        ASSERT_LT(strnlen(ext, 256), 256u);
        // On a buffer that is too small, all four parts must be empty.
        if (rc == OS_RC_BUFFER_TOO_SMALL) {
            ASSERT_TRUE(!*drive && !*dir && !*fname && !*ext);
            return;
        }
        ASSERT_EQ(rc, OS_RC_SUCCESS);
        // The parts put together give the path again (a lone lead byte at the end is no
        // character and may be left out).
        const std::string joined = std::string(drive) + dir + fname + ext;
        // A path that ends in a lone lead byte at a character start need only start with the
        // joined parts.
        const bool lone_lead = !s.empty() && os_is_dbcs_on() &&
                               os_is_point_to_lead_byte(s.c_str(), s.c_str() + s.size() - 1) == 0 &&
                               ::IsDBCSLeadByte(static_cast<BYTE>(s.back()));
        if (lone_lead) {
            ASSERT_EQ(s.compare(0, joined.size(), joined), 0);
        } else {
            ASSERT_EQ(joined, s);
        }
        // A nonempty extension starts with its dot.
        if (*ext != '\0') {
            ASSERT_EQ(*ext, '.');
        }
    });
}

// The separators of the type; the conversion skips trail bytes.
std::string separators(std::string m, bool unix_family)
{
    // Unix-family types turn backslashes into slashes and the others turn slashes into
    // backslashes: "a\\b" becomes "a/b" for a Unix type.
    const char from = unix_family ? '\\' : '/';
    const char to = unix_family ? '/' : '\\';
    for (size_t i = 0; i < m.size();) {
        const bool pair = lead(&m[i]) && i + 1 < m.size();
        if (!pair && m[i] == from)
            m[i] = to;
        i += pair ? 2 : 1;
    }
    return m;
}

// The mirrored form: a drive loses its colon, a UNC path its first backslash.
std::string mirrored(const std::string &path, bool unix_family)
{
    // "C:\\data\\f.txt" becomes "C\\data\\f.txt" and "\\\\srv\\share\\f" becomes
    // "\\srv\\share\\f", before the separators are converted.
    std::string m = path;
    if (m.size() >= 2 && m[1] == ':')
        m.erase(1, 1);
    else if (m.size() >= 2 && m[0] == '\\' && m[1] == '\\')
        m.erase(0, 1);
    return separators(m, unix_family);
}

TEST(Fuzz, NetworkPaths)
{
    fuzz::Arena in, root_arena;
    fuzz::Rng rng(13);
    // 0 and 99 are types outside the named ones.
    const int kTypes[] = {OS_TYPE_WINNT, OS_TYPE_LINUX, OS_TYPE_WIN32, OS_TYPE_UNIX, 0, 99};
    fuzz::run("netpath", kPaths, 10000, [&](const std::string &input) {
        const char *p = in.place_text(input);
        const std::string s(p);
        const int type = kTypes[rng.below(6)];
        const bool unix_family = os_is_sub_type(static_cast<unsigned>(type), OS_TYPE_UNIX) != 0;
        // A lead byte where the rule looks at single bytes (first or last) is left to the
        // invariants: the character copy treats it as a character.
        const bool exact = s.empty() || (!lead(s.c_str()) && !::IsDBCSLeadByte(static_cast<BYTE>(s.back())));

        // Preset to a value that is neither null nor a real path, so the null checked on failure
        // must come from the call.
        char *local = reinterpret_cast<char *>(1);
        const int32_t rc = os_vhnetpath_translate_net_path_to_local_path(p, &local, type);
        if (s.empty()) {
            ASSERT_EQ(rc, OS_RC_INVALID_ARG);
            ASSERT_EQ(local, nullptr);
            return;
        }
        ASSERT_EQ(rc, OS_RC_SUCCESS);
        ASSERT_NE(local, nullptr);
        // The result is never longer than the input, since mirroring drops a byte or nothing.
        ASSERT_LE(std::strlen(local), s.size());
        if (exact) {
            ASSERT_EQ(std::string(local), mirrored(s, unix_family));
        }
        os_vhnetpath_free_path(&local);
        // Freeing also nulls the caller's pointer.
        ASSERT_EQ(local, nullptr);

        // The root is a UNC root, a Unix-style root, or the path itself.
        const std::string root_text = rng.chance(2) ? "\\\\srv2\\mirror" : (rng.chance(2) ? "/net/m/" : s);
        const char *root = root_arena.place_text(root_text);
        char *net = nullptr;
        ASSERT_EQ(os_vhnetpath_create_net_path(p, root, &net, type), OS_RC_SUCCESS);
        ASSERT_NE(net, nullptr);
        ASSERT_LE(std::strlen(net), s.size() + root_text.size() + 2);
        if (exact && root_text == "\\\\srv2\\mirror") {
            const std::string m = mirrored(s, unix_family);
            // A backslash joins root and path unless the mirrored path already starts with a
            // separator; the separators of the whole are then converted, so "data\\f" with a
            // non-Unix type gives "\\\\srv2\\mirror\\data\\f".
            const bool sep = !m.empty() && (m[0] == '\\' || m[0] == '/');
            ASSERT_EQ(std::string(net), separators(root_text + (sep ? "" : "\\") + m, unix_family));
        }
        os_vhnetpath_free_path(&net);
        const int on = os_vhnetpath_is_path_on_net_dir(p, root);
        ASSERT_TRUE(on == 0 || on == 1);
    });
}

TEST(Fuzz, RegistryFullPaths)
{
    // One value of our own to find; every other path must fail cleanly.
    const std::string key = "Software\\lwfuzz-" + std::to_string(::GetCurrentProcessId());
    // The stored length 5 counts the terminator of "data".
    ASSERT_EQ(os_set_registry_value_by_key(HKEY_CURRENT_USER, (key + "\\k").c_str(), "v", "data", 5, REG_SZ),
              OS_RC_SUCCESS);
    const std::string ours = "HKEY_CURRENT_USER\\" + key + "\\k\\v";
    fuzz::Grammar g{{ours, "HKEY_LOCAL_MACHINE\\v", "HKEY_CURRENT_USER", "\\\\", "HKEY_USERS\\.DEFAULT\\x",
                     "hkey_current_user\\" + key + "\\k\\v", ours + "\\", "HKEY_DYN_DATA\\a\\b"},
                    {"\\", "HKEY_CURRENT_USER", key, "k", "v", "\x95\x5C", "\x82\xA0"}};
    fuzz::Arena in, out;
    fuzz::Rng rng(17);
    fuzz::run("registry_path", g, 5000, [&](const std::string &input) {
        const char *p = in.place_text(input);
        // Sizes from 0 to 11, which include 0, a buffer too small for "data", and one that fits
        // it.
        const int size = static_cast<int>(rng.below(12));
        char *buf = out.reserve(static_cast<size_t>(size));
        const int32_t rc = os_get_registry_value_by_full_path(p, buf, size);
        ASSERT_TRUE(out.canary_intact());
        if (size <= 0) {
            ASSERT_EQ(rc, OS_RC_INVALID_ARG);
            return;
        }
        // On failure as well as success, the buffer is terminated within its size.
        ASSERT_LT(strnlen(buf, static_cast<size_t>(size)), static_cast<size_t>(size));
        ASSERT_TRUE(rc == OS_RC_SUCCESS || rc == OS_RC_VALUE_TOO_LONG || rc == OS_RC_REG_OPEN ||
                    rc == OS_RC_NO_MEMORY)
            << std::hex << rc;
        if (rc != OS_RC_SUCCESS) {
            ASSERT_EQ(*buf, '\0');
        }
        if (std::string(p) == ours) {
            // "data" needs 5 bytes with its terminator, so a size of 5 or more succeeds and 4 or
            // less is too long. Other spellings of the same key, such as the lowercase hive, are
            // checked only against the general rules above.
            ASSERT_EQ(rc, size > 4 ? OS_RC_SUCCESS : OS_RC_VALUE_TOO_LONG);
            if (rc == OS_RC_SUCCESS) {
                ASSERT_STREQ(buf, "data");
            }
        }
    });
    ::RegDeleteKeyA(HKEY_CURRENT_USER, (key + "\\k").c_str());
    ::RegDeleteKeyA(HKEY_CURRENT_USER, key.c_str());
}

} // namespace
