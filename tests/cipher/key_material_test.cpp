/*
 * Tests how a password becomes a 32-byte key and an 8-byte start vector: lower-cased in place,
 * then repeated from its first byte to fill 32 bytes or cut at 32, with the start vector being the
 * key's first 8 bytes. The KeyMaterial struct is used through Make, and MakeKeyMaterial directly
 * where the change to the caller's string is checked.
 */
#include "cipher/key_material.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "support/test_support.h"

namespace kestrin {
namespace {

using test::Bytes;

// The key and start vector that the real KeyMaterial makes of `password`.
struct Made {
    Bytes key;
    Bytes startVector;
};

Made Make(std::string password) {
    // Make holds its own copy of the password, so the cases' strings stay unchanged whatever
    // KeyMaterial does to it.
    const KeyMaterial m(password);
    return {Bytes(std::begin(m.key), std::end(m.key)),
            Bytes(std::begin(m.startVector), std::end(m.startVector))};
}

TEST(KeyMaterial, PasswordRepeatsFromItsFirstByte) {
    struct Case {
        std::string password;
        std::string key;  // written out by hand; the start vector is its first 8 bytes
    };
    const Case cases[] = {
        {"secret", "secretsecretsecretsecretsecretse"},  // 6 bytes: ends with bytes 0 and 1
        {"qwerty", "qwertyqwertyqwertyqwertyqwertyqw"},
        {"sesame7", "sesame7sesame7sesame7sesame7sesa"},
        {"qwertyu", "qwertyuqwertyuqwertyuqwertyuqwer"},  // 7 bytes: ends with bytes 0..3
        {"eightchr", "eightchreightchreightchreightchr"},
        {"abcdefghijklmnopqrstuvwxyz012345", "abcdefghijklmnopqrstuvwxyz012345"},
        {"abcdefghijklmnopqrstuvwxyz0123456789", "abcdefghijklmnopqrstuvwxyz012345"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.password);
        // Guards the hand-written table: every expected key must be exactly 32 bytes.
        ASSERT_EQ(c.key.size(), 32u);
        const Made m = Make(c.password);
        EXPECT_EQ(std::string(m.key.begin(), m.key.end()), c.key);
        EXPECT_EQ(std::string(m.startVector.begin(), m.startVector.end()), c.key.substr(0, 8));
    }
}

TEST(KeyMaterial, LowerCasesThePasswordWhereItStands) {
    std::string password = "PassWord\xC0\xDF\xA8";  // ... А Я Ё in 1251
    Bytes key(32), sv(8);
    MakeKeyMaterial(password, key.data(), sv.data());
    EXPECT_EQ(password, "password\xE0\xFF\xB8");
    // key[8] is the password's ninth byte, the first of the three high bytes after lower-casing.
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
        const Made a = Make(upper), b = Make(lower);
        EXPECT_EQ(a.key, b.key);
        EXPECT_EQ(a.startVector, b.startVector);
    }
    // Different passwords must give different keys, so the equalities above do not come from one
    // constant key.
    EXPECT_NE(Make("password1").key, Make("password2").key);
}

TEST(KeyMaterial, LowerCasingTwiceChangesNothing) {
    std::string password = "MiXeD\xC6\xE6";
    Bytes k1(32), k2(32), sv(8);
    MakeKeyMaterial(password, k1.data(), sv.data());
    const std::string once = password;
    // The second call meets an already lower-cased string and must change neither it nor the key.
    MakeKeyMaterial(password, k2.data(), sv.data());
    EXPECT_EQ(password, once);
    EXPECT_EQ(k1, k2);
}

}  // namespace
}  // namespace kestrin
