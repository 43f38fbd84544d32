#include "cipher/key_material.h"

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace kestrin {
namespace {

using test::Bytes;

struct KeyMaterial {
    Bytes key = Bytes(32);
    Bytes startVector = Bytes(8);
};

KeyMaterial Make(std::string password) {
    KeyMaterial m;
    MakeKeyMaterial(password, m.key.data(), m.startVector.data());
    return m;
}

std::string Repeat(std::string_view s, std::size_t length) {
    std::string out;
    while (out.size() < length)
        out += s[out.size() % s.size()];
    return out;
}

TEST(KeyMaterial, PasswordRepeatsFromItsFirstByte) {
    struct Case {
        std::string password;
        std::string key;
    };
    const Case cases[] = {
        {"secret", Repeat("secret", 32)},  // 6 bytes: key ends with bytes 0 and 1
        {"sesame7", Repeat("sesame7", 32)},
        {"eightchr", "eightchreightchreightchreightchr"},
        {"abcdefghijklmnopqrstuvwxyz012345", "abcdefghijklmnopqrstuvwxyz012345"},
        {"abcdefghijklmnopqrstuvwxyz0123456789", "abcdefghijklmnopqrstuvwxyz012345"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.password);
        const KeyMaterial m = Make(c.password);
        EXPECT_EQ(std::string(m.key.begin(), m.key.end()), c.key);
        EXPECT_TRUE(std::equal(m.startVector.begin(), m.startVector.end(), m.key.begin()));
    }
    const KeyMaterial six = Make("qwerty");
    EXPECT_EQ(six.key[30], 'q');
    EXPECT_EQ(six.key[31], 'w');
    const KeyMaterial seven = Make("qwertyu");
    EXPECT_EQ(seven.key[30], 'e');
    EXPECT_EQ(seven.key[31], 'r');
}

TEST(KeyMaterial, LowerCasesThePasswordWhereItStands) {
    std::string password = "PassWord\xC0\xDF\xA8";  // ... А Я Ё in 1251
    Bytes key(32), sv(8);
    MakeKeyMaterial(password, key.data(), sv.data());
    EXPECT_EQ(password, "password\xE0\xFF\xB8");
    EXPECT_EQ(key[0], 'p');
    EXPECT_EQ(key[8], 0xE0);
}

TEST(KeyMaterial, PasswordsThatDifferOnlyInCaseGiveOneKey) {
    const std::pair<std::string, std::string> pairs[] = {
        {"Secret-Key 42", "sECRET-kEY 42"},
        {"\xCF\xE0\xF0\xEE\xEB\xFC", "\xEF\xE0\xF0\xEE\xEB\xFC"},  // Пароль / пароль
        {"\xC0\xC1\xC2\xA8\x80\x81\x8A\x8C\x8D\x8E\x8F\xA1\xA3\xA5\xAA\xAF\xB2\xBD",
         "\xE0\xE1\xE2\xB8\x90\x83\x9A\x9C\x9D\x9E\x9F\xA2\xBC\xB4\xBA\xBF\xB3\xBE"},
    };
    for (const auto& [upper, lower] : pairs) {
        const KeyMaterial a = Make(upper), b = Make(lower);
        EXPECT_EQ(a.key, b.key);
        EXPECT_EQ(a.startVector, b.startVector);
    }
    EXPECT_NE(Make("password1").key, Make("password2").key);
}

TEST(KeyMaterial, LowerCasingTwiceChangesNothing) {
    std::string password = "MiXeD\xC6\xE6";
    Bytes k1(32), k2(32), sv(8);
    MakeKeyMaterial(password, k1.data(), sv.data());
    const std::string once = password;
    MakeKeyMaterial(password, k2.data(), sv.data());
    EXPECT_EQ(password, once);
    EXPECT_EQ(k1, k2);
}

}  // namespace
}  // namespace kestrin
