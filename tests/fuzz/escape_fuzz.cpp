// Escaped text, both directions, against models written from the rules: the decoder turns
// \\ \n \r \t into bytes and keeps every other backslash, copying a double-byte pair whole
// on a double-byte system; the encoder shows bytes as printable text within its size.
#include "fuzz.h"

namespace {

const fuzz::Grammar kEscaped{
    {"", "a\\tb\\\\c\\q", "\\n\\r\\t\\\\", "\\x41\\", "line\\nnext", "\x95\x5C" "n", "\x81\x5C\\\\",
     "ab\x95", "\\", "%1\\n%_2_ld"},
    {"\\", "\\n", "\\r", "\\t", "\\\\", "\\x", "\x95\x5C", "\x81\x40", "\x82\xA0", "\x95", "\xA1"},
};

// The character at p as the layer's character state sees it: 2 for a whole pair.
bool is_pair(const char *p)
{
    return os_mblen(p, 2) == 2;
}

std::string decode_model(const std::string &in)
{
    const bool dbcs = xeOsCharsetType > 1;
    std::string out;
    const char *s = in.c_str();
    for (;;) {
        const unsigned char b = static_cast<unsigned char>(*s);
        if (b == 0)
            return out;
        if (b == '\\') {
            const char n = s[1];
            const char d = n == '\\' ? '\\' : n == 'n' ? '\n' : n == 'r' ? '\r' : n == 't' ? '\t' : 0;
            out += d != 0 ? d : '\\';
            s += d != 0 ? 2 : 1;
        } else if (::IsDBCSLeadByte(b)) {
            out += *s++;
            if (dbcs && *s != '\0' && is_pair(s - 1))
                out += *s++;
        } else {
            out += *s++;
        }
    }
}

TEST(Fuzz, EscapeDecoder)
{
    fuzz::Arena in_arena, out_arena;
    fuzz::run("escape_decode", kEscaped, 20000, [&](const std::string &input) {
        const char *src = in_arena.place_text(input);
        const std::string text(src);                    // up to an inner NUL
        const std::string want = decode_model(text);
        char *dst = out_arena.reserve(text.size() + 1);
        os_ascii2binary(src, dst);
        ASSERT_TRUE(out_arena.canary_intact()) << "wrote before dst";
        ASSERT_EQ(std::string(dst), want);
        // In place gives the same, and never grows.
        char *inplace = in_arena.place_text(text);
        os_ascii2binary(inplace, inplace);
        ASSERT_EQ(std::string(inplace), want);
    });
}

std::string encode_model(const std::string &src, int size)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    const int n = static_cast<int>(src.size());
    for (int i = 0; i < n && static_cast<int>(out.size()) < size;) {
        const int o = static_cast<int>(out.size());
        const unsigned char b = static_cast<unsigned char>(src[i]);
        const int k = os_mblen(src.data() + i, n - i);
        if (k == 0) {
            if (o + 4 >= size)
                break;
            out += "\\x00";
            ++i;
        } else if (k >= 2) {
            if (o + 2 >= size)
                break;
            out.append(src, static_cast<size_t>(i), 2);
            i += 2;
        } else if (os_is_char_orv_print(src.data() + i, 1)) {
            out += src[i++];
        } else if (b == '\r' || b == '\n' || b == '\t') {
            if (o + 2 >= size)
                break;
            out += '\\';
            out += b == '\r' ? 'r' : b == '\n' ? 'n' : 't';
            ++i;
        } else {
            if (o + 4 > size)
                break;
            out += "\\x";
            out += digits[b >> 4];
            out += digits[b & 15];
            ++i;
        }
    }
    return out;
}

TEST(Fuzz, EscapeEncoder)
{
    fuzz::Arena in_arena, out_arena;
    fuzz::Rng sizes(7);
    fuzz::run("escape_encode", kEscaped, 20000, [&](const std::string &input) {
        const int size = static_cast<int>(sizes.below(static_cast<unsigned>(4 * input.size() + 8)));
        const char *src = in_arena.place(input.data(), input.size());   // no terminator: counted
        char *dst = out_arena.reserve(static_cast<size_t>(size) + 1);
        os_binary2ascii(src, static_cast<int>(input.size()), dst, size);
        ASSERT_TRUE(out_arena.canary_intact()) << "wrote before dst";
        ASSERT_EQ(std::string(dst), encode_model(input, size)) << "size " << size;
        // Text made only of printable characters and the three control characters, without a
        // backslash, comes back whole from the decoder.
        const std::string shown(dst);
        if (shown.size() + 4 < static_cast<size_t>(size) &&
            input.find_first_of(std::string("\\\0", 2)) == std::string::npos &&
            shown.find("\\x") == std::string::npos) {
            std::string back(shown.size() + 1, '\0');
            os_ascii2binary(shown.c_str(), &back[0]);
            ASSERT_EQ(std::string(back.c_str()), input) << "round trip";
        }
    });
}

} // namespace
