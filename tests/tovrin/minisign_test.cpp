// The update signature: the readers of minisign's two text forms and the check of an archive,
// against keys and signatures made by minisign 0.11 itself (keys made with -G -W; the archive is
// the 70000 bytes of Archive(); "Ed" signatures made with -l).

#include "tovrin/minisign.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tovrin/tovrin_update.h"

namespace {

// Feeds genuine minisign texts, and copies changed in one place, to the readers and to
// MinisignCheck. The check takes a key and a signature text, then the archive through Add, and
// gives its verdict in Finish, which also gets the name the archive was fetched under. The tests
// pin the order in which refusals win: form, key id, archive signature, global signature, file
// name. The constants fit the exact bytes of Archive() and the names in the trusted comments, so
// neither can change without new signatures.
const char kKeyA[] = "RWRyfoNc84DVe2ybbNvyL2iXZ8wvvkcaoYPLMRUypmlrym3jMWFFbXBv";
const char kKeyB[] = "RWT7mXITzk1APCNgepBEcNOk4x6I8z5Efk6JZPciLzbkYqUn1AsT8jap";

// Key A over the archive as "pkg_2.zip".
const char kHashedByA[] =
    "untrusted comment: signature from minisign secret key\n"
    "RURyfoNc84DVe7KNLq//pt6vUeZc/+lG4S678532QvowknZzdlU6ki3Lke2PQF3s2KmhsfyFybnD0HkRJFXlJ51JIBpPQHkuqAI=\n"
    "trusted comment: timestamp:1798399675\tfile:pkg_2.zip\thashed\n"
    "1pK+QzjzL3++/jJKEdSy/jSa/rVjYYShagCExaMatgvTvHXSLRs2xOoTtADaDFQMZh2I9gY1cuK8WhvZsMN5CA==\n";
const char kLegacyByA[] =
    "untrusted comment: signature from minisign secret key\n"
    "RWRyfoNc84DVezZuiu6atA8FxNzCrFd70Ne5uXkPMUb6380yj1yWujDX4NQPz2sJi4CAY6z+Ch8l6KTS+PiCWlEc/yiZ4A5UZQs=\n"
    "trusted comment: timestamp:1798399675\tfile:pkg_2.zip\n"
    "+wBSaa1M387jfKsLBZKNmhdUfn7gx861hVVMzZfm7s1xueNLZ9h6fOpmPbMg+iWxV2OAJyeQEsbBx9cEXuMCAQ==\n";
const char kHashedByB[] =
    "untrusted comment: signature from minisign secret key\n"
    "RUT7mXITzk1APNAiiMSoFPcYUrgxpsIrCwf7P69pGRXGCUTNDDz5YJnbtYatcf0AoiMYKDKTtuQUTB80XgmTBUVCzShVZiYkrgw=\n"
    "trusted comment: timestamp:1798399675\tfile:pkg_2.zip\thashed\n"
    "IgVp57gB2tpOJAuKm8YN07MzGYREGRWjJRV0Fp4JcsjlLkcBmsC5tSwCNwHw6Ow3j+8vx/5dnBYvgouunpVxCw==\n";
// Key A over the 15 bytes "another archive", also as "pkg_2.zip".
const char kOtherArchiveByA[] =
    "untrusted comment: signature from minisign secret key\n"
    "RURyfoNc84DVe17lCC6Uu1DkhD8ENROt6r8+SoLkBvRxwBiOF4blWvrHOvBZxIsP7Rbl7wLbwoDvPm1kchznU3QBAMxsnKaXoQ4=\n"
    "trusted comment: timestamp:1798399675\tfile:pkg_2.zip\thashed\n"
    "A5nf0KE6Q2xY9Okr7zxf9HAKz5+Pr5N3lnyG5wo9LSlL67SUkdH35qkC4LZlklCPsU5CcJe62shv0IVBIawEAQ==\n";
// Key A over the same archive under the name "pkg_1.zip".
const char kOtherNameByA[] =
    "untrusted comment: signature from minisign secret key\n"
    "RURyfoNc84DVe7KNLq//pt6vUeZc/+lG4S678532QvowknZzdlU6ki3Lke2PQF3s2KmhsfyFybnD0HkRJFXlJ51JIBpPQHkuqAI=\n"
    "trusted comment: timestamp:1798399675\tfile:pkg_1.zip\thashed\n"
    "20TuTYYnPiYvjINdUMWYGelCbpv1BAD1TvcJ+GvQLcoRmdVt0L+ABM5Z8WNUwrDB0m4ua8XqND5YAlc52QwBAA==\n";

// The signatures cover exactly these bytes, so neither the length nor the formula may change. The
// size exceeds 65537 so that the largest piece in the tests still needs a second Add.
std::string Archive() {
    std::string data(70000, '\0');
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>((i * 31 + 7) & 0xFF);
    return data;
}

MinisignPublicKey Key(const char* text) {
    const std::optional<MinisignPublicKey> key = ReadMinisignPublicKey(text);
    // EXPECT rather than ASSERT, because ASSERT needs a function that returns void. If the key
    // cannot be read, the test is marked as failed and goes on with an empty key.
    EXPECT_TRUE(key.has_value()) << text;
    return key.value_or(MinisignPublicKey{});
}

// Changes the first occurrence and fails the test if there is none; a mistyped pattern would
// otherwise leave the text unchanged and test nothing.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    EXPECT_NE(std::string::npos, at) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// The archive handed over in pieces of `piece` bytes (all of it at once for 0).
SignatureCheck Check(const MinisignPublicKey& key, const std::string& signature,
                     const std::string& archive, const std::string& name,
                     std::size_t piece = 0) {
    MinisignCheck check(key, signature);
    check.Reserve(archive.size());
    // One more than the size keeps the step above zero even for an empty archive. Any other
    // archive then goes over in a single Add, cut to its real size by std::min, and an empty one
    // brings no Add at all.
    if (piece == 0) piece = archive.size() + 1;
    for (std::size_t at = 0; at < archive.size(); at += piece)
        check.Add(archive.data() + at, std::min(piece, archive.size() - at));
    return check.Finish(name);
}

TEST(MinisignPublicKey, ReadsTheKeyLineOnly) {
    const MinisignPublicKey key = Key(kKeyA);
    // The id that minisign prints for the key, "7BD580F35C837E72", is the id's bytes read from
    // the last one.
    const MinisignKeyId id = {0x72, 0x7E, 0x83, 0x5C, 0xF3, 0x80, 0xD5, 0x7B};
    EXPECT_EQ(id, key.keyId);
    // The first byte after the eight of the id, which shows that the key bytes begin at the right
    // place.
    EXPECT_EQ(0x6C, key.key[0]);

    const std::string good = kKeyA;
    // The reader takes the bare key line and trims nothing. The key is 56 characters for 42 bytes;
    // cutting four characters or adding AAAA leaves well-formed base64 of 39 or 45 bytes, so those
    // two must be refused for their length.
    const std::string refused[] = {
        "",
        good + "\n",
        " " + good,
        good.substr(0, good.size() - 4),
        good + "AAAA",
        // Another algorithm than "Ed" in front.
        "RXRyfoNc84DVe2ybbNvyL2iXZ8wvvkcaoYPLMRUypmlrym3jMWFFbXBv",
        // A character outside base64.
        Replace(good, "L2iX", "L2i-"),
        // The whole public key file.
        "untrusted comment: minisign public key 7BD580F35C837E72\n" + good,
        // A signature line in its place.
        "RURyfoNc84DVe7KNLq//pt6vUeZc/+lG4S678532QvowknZzdlU6ki3Lke2PQF3s2KmhsfyFybnD0HkRJFXlJ51JIBpPQHkuqAI=",
    };
    for (const std::string& text : refused) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(ReadMinisignPublicKey(text));
    }
}

TEST(MinisignSignature, ReadsTheFourLines) {
    const std::optional<MinisignSignature> hashed = ReadMinisignSignature(kHashedByA);
    ASSERT_TRUE(hashed);
    EXPECT_TRUE(hashed->prehashed);
    EXPECT_EQ(Key(kKeyA).keyId, hashed->keyId);
    EXPECT_EQ("timestamp:1798399675\tfile:pkg_2.zip\thashed", hashed->trustedComment);
    const std::optional<MinisignSignature> legacy = ReadMinisignSignature(kLegacyByA);
    ASSERT_TRUE(legacy);
    EXPECT_FALSE(legacy->prehashed);
    EXPECT_EQ(hashed->keyId, legacy->keyId);

    const std::string good = kHashedByA;
    // Each Replace hits the end of a different line, so all four lines end in CR LF. The
    // comparison below then demands that no carriage return is left in the trusted comment, whose
    // bytes the global signature covers.
    const std::string crlf = Replace(Replace(Replace(Replace(good, "key\n", "key\r\n"),
                                                     "qAI=\n", "qAI=\r\n"),
                                             "hashed\n", "hashed\r\n"),
                                     "CA==\n", "CA==\r\n");
    // The final newline may be missing, and the text after the untrusted comment prefix may be
    // empty, as no signature covers it.
    const std::string accepted[] = {good, good.substr(0, good.size() - 1), crlf,
                                    Replace(good, "signature from minisign secret key", "")};
    for (const std::string& text : accepted) {
        SCOPED_TRACE(text);
        const std::optional<MinisignSignature> read = ReadMinisignSignature(text);
        ASSERT_TRUE(read);
        EXPECT_EQ(hashed->signature, read->signature);
        EXPECT_EQ(hashed->globalSignature, read->globalSignature);
        EXPECT_EQ(hashed->trustedComment, read->trustedComment);
    }
}

TEST(MinisignSignature, RefusesAnyOtherForm) {
    const std::string good = kHashedByA;
    // The four lines of kHashedByA without their line ends, for cases that drop, swap or separate
    // them.
    const std::string lines[] = {
        "untrusted comment: signature from minisign secret key",
        "RURyfoNc84DVe7KNLq//pt6vUeZc/+lG4S678532QvowknZzdlU6ki3Lke2PQF3s2KmhsfyFybnD0HkRJFXlJ51JIBpPQHkuqAI=",
        "trusted comment: timestamp:1798399675\tfile:pkg_2.zip\thashed",
        "1pK+QzjzL3++/jJKEdSy/jSa/rVjYYShagCExaMatgvTvHXSLRs2xOoTtADaDFQMZh2I9gY1cuK8WhvZsMN5CA==",
    };
    struct Case {
        const char* why;
        std::string text;
    };
    // Signature lines must have one exact length and one exact spelling. With qA== the line gives
    // 73 bytes instead of 74. With qAJ= it gives the same 74 bytes, but sets a bit that the
    // padding leaves unused. Texts that contain NUL are built with an explicit length, since they
    // would otherwise end at the first NUL.
    const Case cases[] = {
        {"empty", ""},
        {"truncated in the signature line", good.substr(0, 120)},
        {"three lines", lines[0] + "\n" + lines[1] + "\n" + lines[2] + "\n"},
        {"a fifth line", good + "more\n"},
        {"a blank line after", good + "\n"},
        {"a blank line between", lines[0] + "\n\n" + lines[1] + "\n" + lines[2] + "\n" + lines[3]},
        {"no untrusted comment prefix", Replace(good, "untrusted comment: ", "comment: ")},
        {"no trusted comment prefix", Replace(good, "trusted comment: timestamp", "timestamp")},
        {"lines swapped", lines[0] + "\n" + lines[2] + "\n" + lines[1] + "\n" + lines[3] + "\n"},
        {"other algorithm", Replace(good, "RURyfo", "RUVyfo")},
        {"signature line a byte short", Replace(good, "qAI=", "qA==")},
        {"signature line without padding", Replace(good, "qAI=", "qAI")},
        {"padding bits set", Replace(good, "qAI=", "qAJ=")},
        {"global signature a character short", Replace(good, "CA==", "C===")},
        {"global signature too long", Replace(good, "CA==", "CAAA")},
        {"character outside base64", Replace(good, "Lke2", "Lk.2")},
        {"blank inside base64", Replace(good, "Lke2", "Lk 2")},
        {"NUL byte", Replace(good, "hashed", std::string("hash\0d", 6))},
        {"bare carriage returns", Replace(good, "key\n", "key\r")},
        {"garbage", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_FALSE(ReadMinisignSignature(c.text));
    }
}

TEST(TrustedCommentFile, TheOneFileField) {
    struct Case {
        const char* comment;
        // Keeps an empty name, as in "file:", apart from a comment that names no file.
        std::optional<std::string> file;
    };
    // Fields are separated by tabs, and file: must stand at the very start of a field, so a space
    // or other words before it hide it. Blanks inside the name belong to it. Two file fields give
    // no name, even when both are equal.
    const Case cases[] = {
        {"timestamp:1798399675\tfile:pkg_2.zip\thashed", "pkg_2.zip"},
        {"timestamp:1798399675\tfile:pkg_2.zip", "pkg_2.zip"},
        {"file:pkg_2.zip", "pkg_2.zip"},
        {"file:", ""},
        {"file:a b.zip\thashed", "a b.zip"},
        {"timestamp:1798399675\thashed", std::nullopt},
        {"", std::nullopt},
        {"my comment file:pkg_2.zip", std::nullopt},
        {" file:pkg_2.zip", std::nullopt},
        {"file:pkg_2.zip\tfile:pkg_1.zip", std::nullopt},
        {"file:pkg_2.zip\tfile:pkg_2.zip", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.comment);
        EXPECT_EQ(c.file, TrustedCommentFile(c.comment));
    }
}

TEST(MinisignCheck, AcceptsWhatMinisignSignedInAnyPieces) {
    const MinisignPublicKey key = Key(kKeyA);
    for (const char* signature : {kHashedByA, kLegacyByA}) {
        // The whole archive, single bytes, blocks of 5120, and 65537 bytes followed by the
        // remaining 4463. The verdict may not depend on where the pieces are cut.
        for (std::size_t piece : {std::size_t(0), std::size_t(1), std::size_t(5120),
                                  std::size_t(65537)}) {
            SCOPED_TRACE(testing::Message() << piece << " " << signature);
            EXPECT_EQ(SignatureCheck::Good, Check(key, signature, Archive(), "pkg_2.zip", piece));
        }
    }
    // Shows that this signature is good for its own archive, so its refusal in the next test can
    // only come from the archive being another one.
    EXPECT_EQ(SignatureCheck::Good,
              Check(key, kOtherArchiveByA, "another archive", "pkg_2.zip"));
}

TEST(MinisignCheck, RefusesInTheOrderOfTheChecks) {
    const MinisignPublicKey a = Key(kKeyA);
    const MinisignPublicKey b = Key(kKeyB);
    // Key A's id with key B's bytes: the id matches, the key is not the signer's.
    MinisignPublicKey impostor = b;
    impostor.keyId = a.keyId;
    std::string changed = Archive();
    // Flips a single bit in the middle and leaves the length as it was.
    changed[40000] ^= 0x01;
    const std::string hashed = kHashedByA;
    struct Case {
        const char* why;
        MinisignPublicKey key;
        std::string signature;
        std::string archive;
        std::string name;
        SignatureCheck result;
    };
    // Where possible a case breaks one thing and keeps the rest valid. With the changed trusted
    // comment, the expected name is changed to pkg_3.zip as well, so only the global signature can
    // object. In the case signed under another name both signatures hold and just the name
    // differs. The last case shows that names are compared with regard to upper and lower case.
    const Case cases[] = {
        {"not a signature", a, "hello", Archive(), "pkg_2.zip", SignatureCheck::BadForm},
        {"another key", a, kHashedByB, Archive(), "pkg_2.zip", SignatureCheck::OtherKey},
        {"another key (legacy)", b, kLegacyByA, Archive(), "pkg_2.zip", SignatureCheck::OtherKey},
        {"same id, other key", impostor, hashed, Archive(), "pkg_2.zip",
         SignatureCheck::BadSignature},
        {"one bit changed", a, hashed, changed, "pkg_2.zip", SignatureCheck::BadSignature},
        {"one bit changed (legacy)", a, kLegacyByA, changed, "pkg_2.zip",
         SignatureCheck::BadSignature},
        {"one byte short", a, hashed, Archive().substr(1), "pkg_2.zip",
         SignatureCheck::BadSignature},
        {"nothing", a, hashed, "", "pkg_2.zip", SignatureCheck::BadSignature},
        {"another archive's signature", a, kOtherArchiveByA, Archive(), "pkg_2.zip",
         SignatureCheck::BadSignature},
        // The signature over the archive stays valid; only the global one covers the comment.
        {"trusted comment changed", a, Replace(hashed, "file:pkg_2.zip", "file:pkg_3.zip"),
         Archive(), "pkg_3.zip", SignatureCheck::BadGlobalSignature},
        {"hashed signature marked legacy", a, Replace(hashed, "RURyfo", "RWRyfo"), Archive(),
         "pkg_2.zip", SignatureCheck::BadSignature},
        {"global signature changed", a, Replace(hashed, "1pK+", "2pK+"), Archive(), "pkg_2.zip",
         SignatureCheck::BadGlobalSignature},
        {"signed under another name", a, kOtherNameByA, Archive(), "pkg_2.zip",
         SignatureCheck::OtherFile},
        {"fetched under another name", a, hashed, Archive(), "PKG_2.ZIP",
         SignatureCheck::OtherFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(c.result, Check(c.key, c.signature, c.archive, c.name));
    }
}

TEST(MinisignCheck, FormAndKeyAreKnownBeforeTheArchiveIsRead) {
    const MinisignPublicKey a = Key(kKeyA);
    // Good at this stage means that form and key id raise no objection; the signatures still wait
    // for the archive.
    EXPECT_EQ(SignatureCheck::Good, MinisignCheck(a, kHashedByA).Early());
    EXPECT_EQ(SignatureCheck::BadForm, MinisignCheck(a, "").Early());
    EXPECT_EQ(SignatureCheck::OtherKey, MinisignCheck(a, kHashedByB).Early());

    // The verdict stays once given, whatever comes after.
    MinisignCheck check(a, kHashedByA);
    const std::string archive = Archive();
    check.Add(archive.data(), archive.size());
    EXPECT_EQ(SignatureCheck::Good, check.Finish("pkg_2.zip"));
    // Both the extra byte and the other name would be grounds for refusal in a new check, so a
    // repeated Good proves that the first verdict was kept.
    check.Add("x", 1);
    EXPECT_EQ(SignatureCheck::Good, check.Finish("other.zip"));
}

TEST(ReadUpdateKeySetting, EmptyAsksForNothingAndAnythingElseMustBeAKey) {
    // Reused for all calls; its content is looked at only after the call that returns Key.
    MinisignPublicKey key;
    EXPECT_EQ(UpdateKeySetting::None, ReadUpdateKeySetting("", key));
    EXPECT_EQ(UpdateKeySetting::Key, ReadUpdateKeySetting(kKeyA, key));
    EXPECT_EQ(Key(kKeyA).key, key.key);
    // A setting that cannot be read is kept apart from an empty one, so a damaged key is not
    // mistaken for no key. The word none is well-formed base64 but gives just 3 bytes, and the
    // last text is kKeyA without its final two characters.
    for (const char* text : {"0", "none", "RWRyfoNc84DVe2ybbNvyL2iXZ8wvvkcaoYPLMRUypmlrym3jMWFFbX"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(UpdateKeySetting::Unreadable, ReadUpdateKeySetting(text, key));
    }
}

}  // namespace
