/*
 * Checks EncryptedString, which stores a string as versioned encrypted bytes and decrypts it on
 * demand with a password taken from the user defaults. The fixture points UserDefaults at a fresh
 * test folder before each test and clears the root afterwards, so a password set in one test
 * cannot reach another. Every test also captures the log. The tests cover round trips, damaged
 * bytes, coding under a single dictionary key, and decryption after the password setting changes.
 */
#include "MUVUtils/Utilities/EncryptedString.hpp"

#include "Platform/Foundation/JSONCoder.hpp"
#include "Platform/Foundation/UserDefaults.hpp"
#include "Platform/Testing/LogCapture.hpp"
#include "Platform/Testing/TestFolder.hpp"

#include <gtest/gtest.h>

using namespace MUVUtils;
using platform::test::LogCapture;

namespace {

class EncryptedStringTest : public ::testing::Test {
protected:
    // Each test gets its own empty defaults store, so the password key starts unset and the
    // built-in password applies.
    void SetUp() override { platform::UserDefaults::setRoot(folder.path()); }
    void TearDown() override { platform::UserDefaults::setRoot({}); }

    platform::test::TestFolder folder;
    LogCapture log;
};

} // namespace

TEST_F(EncryptedStringTest, RoundTripsAndNeverRepeatsItsBytes)
{
    // The cases cover the empty string, ASCII text, multi-byte UTF-8 text and a long run of one
    // repeated character.
    for (const std::string& text : std::vector<std::string> { "", "secret", "ünïcödé ✓", std::string(1000, 'x') }) {
        SCOPED_TRACE(text);
        EncryptedString first(text);
        EncryptedString second(text);
        ASSERT_TRUE(first.encryptedValue());
        EXPECT_EQ(first.decryptedValue(), text);
        // Encrypting the same text twice must give different bytes, even for the empty string.
        EXPECT_NE(first, second);
        // The first byte is the format version, and it must be 3.
        EXPECT_EQ((*first.encryptedValue())[0], 3);
        // The plain text never shows in the enciphered bytes.
        if (text.size() > 3) {
            std::string bytes(first.encryptedValue()->begin(), first.encryptedValue()->end());
            EXPECT_EQ(bytes.find(text), std::string::npos);
        }
    }
}

TEST_F(EncryptedStringTest, AnyChangedByteGivesNothingAndLogsTheError)
{
    EncryptedString original("secret");
    auto bytes = *original.encryptedValue();
    // The version, a salt, the IV, the ciphertext and the HMAC each get a changed byte.
    for (std::size_t index : { std::size_t(0), std::size_t(5), std::size_t(20), std::size_t(40), bytes.size() - 1 }) {
        SCOPED_TRACE(index);
        auto damaged = bytes;
        // Flipping the lowest bit changes the byte at one chosen position and leaves every other
        // byte as encoded.
        damaged[index] ^= 0x01;
        // The damaged bytes go back in through decode under the same key that encoding uses, so
        // the test takes the same path as a stored record.
        auto record = platform::Value(platform::ValueDictionary { { "encryptedValue", damaged } });
        auto decoded = EncryptedString::decode(platform::Decoder(record));
        // Cleared after decode, so the checks below see only what decryptedValue logs.
        log.clear();
        EXPECT_FALSE(decoded.decryptedValue());
        EXPECT_TRUE(log.contains("PasswordEncryption"));
        // The password is no part of any entry.
        EXPECT_FALSE(log.contains("muv4817"));
    }
}

TEST_F(EncryptedStringTest, CodesUnderOneKeyAndARecordWithoutItHasNoValue)
{
    EncryptedString value("secret");
    auto encoded = platform::Encoder::encodeToValue(value);
    ASSERT_TRUE(encoded.isDictionary());
    // An encoded value is a dictionary with exactly one entry, and decoding it gives back an equal
    // value.
    EXPECT_EQ(encoded.dictionaryValue()->size(), 1u);
    EXPECT_EQ(EncryptedString::decode(platform::Decoder(encoded)), value);

    // A value with no bytes encodes to an empty dictionary, with no null entry.
    EXPECT_TRUE(platform::Encoder::encodeToValue(EncryptedString()).dictionaryValue()->empty());

    // A missing key and a key set to null both decode to a value with no bytes. Decrypting either
    // one gives nothing and logs the nil case.
    for (const auto& record :
        { platform::ValueDictionary {}, platform::ValueDictionary { { "encryptedValue", nullptr } } }) {
        auto decoded = EncryptedString::decode(platform::Decoder(platform::Value(record)));
        EXPECT_FALSE(decoded.encryptedValue());
        log.clear();
        EXPECT_FALSE(decoded.decryptedValue());
        EXPECT_TRUE(log.contains("encryptedValue is nil"));
    }
}

TEST_F(EncryptedStringTest, ThePasswordIsASettingWhoseDefaultIsTheBuiltInOne)
{
    EncryptedString underDefault("secret");
    auto defaults = platform::UserDefaults::standard();
    // Setting the key to the built-in password leaves a value encrypted under the default still
    // readable.
    defaults->set(EncryptedString::passwordDefaultsKey, "muv4817");
    EXPECT_EQ(underDefault.decryptedValue(), "secret");

    defaults->set(EncryptedString::passwordDefaultsKey, "another password");
    // Under any other password, the earlier value no longer decrypts.
    EXPECT_FALSE(underDefault.decryptedValue());
    // Encrypted after the setting changed, so it uses the new password.
    EncryptedString underSetting("secret");
    EXPECT_EQ(underSetting.decryptedValue(), "secret");
    // Removing the key brings back the built-in password, so a value encrypted under the other
    // setting fails.
    defaults->removeObject(EncryptedString::passwordDefaultsKey);
    EXPECT_FALSE(underSetting.decryptedValue());
}
