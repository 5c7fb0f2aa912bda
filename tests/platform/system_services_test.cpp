// The mail draft (subject as an encoded header, attachment in base64), the
// desktop's fallback to a draft file, and finding programs on PATH.
#include "platform/native/system_services.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/system/files.hpp"
#include "support/platform_fixture.hpp"

namespace oxyra {
namespace {

namespace fs = std::filesystem;
using ptest::ScratchDir;

// Gathers six bits per character and emits a byte as soon as eight are held. For "TWE=", T and W
// (19 and 22) give 12 bits and the byte 77, "M"; E (4) brings the remaining 4 bits to 10 and gives
// 97, "a". The 2 bits left over are dropped.
std::string decodeBase64(const std::string& in) {
    static const std::string t = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    unsigned acc = 0;
    int bits = 0;
    for (char c : in) {
        // Padding carries no data, and line ends are allowed because the attachment is wrapped.
        if (c == '=' || c == '\r' || c == '\n') continue;
        const auto v = t.find(c);
        EXPECT_NE(v, std::string::npos) << "not base64: " << int(c);
        acc = (acc << 6) | static_cast<unsigned>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((acc >> bits) & 0xff);
        }
    }
    return out;
}

std::vector<std::string> splitLines(const std::string& s) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // The comparison includes the size, so text ending in CRLF yields a last empty line and empty
    // text yields one empty line. Without a further CRLF, end becomes the size and start moves
    // past it, which ends the loop.
    while (start <= s.size()) {
        auto end = s.find("\r\n", start);
        if (end == std::string::npos) end = s.size();
        lines.push_back(s.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

/// The mail's top header block, unfolded: name -> value.
std::map<std::string, std::string> headersOf(const std::string& mail) {
    std::map<std::string, std::string> h;
    std::string last;
    for (const auto& line : splitLines(mail)) {
        // The first empty line closes the mail's own headers; those of the parts after it are not
        // read.
        if (line.empty()) break;
        if (line[0] == ' ' || line[0] == '\t') {
            EXPECT_FALSE(last.empty()) << "continuation without header";
            // The line break is dropped, but the leading blank of the continuation stays in the
            // value.
            h[last] += line;
            continue;
        }
        const auto colon = line.find(':');
        EXPECT_NE(colon, std::string::npos) << "not a header line: " << line;
        // EXPECT only records the failure and carries on, so the line is skipped before npos is
        // used as a length.
        if (colon == std::string::npos) continue;
        last = line.substr(0, colon);
        h[last] = line.substr(colon + 1);
    }
    return h;
}

/// Decodes a header value of RFC 2047 "B" encoded words.
std::string decodeWords(const std::string& value) {
    std::string out;
    std::size_t pos = 0;
    // Text outside encoded words is dropped, including the blanks left by folding. A plain ASCII
    // subject would therefore decode to nothing, so the test requires even "Certificate" to be
    // encoded.
    while ((pos = value.find("=?UTF-8?B?", pos)) != std::string::npos) {
        // The length of the opening "=?UTF-8?B?".
        pos += 10;
        const auto end = value.find("?=", pos);
        if (end == std::string::npos) {
            ADD_FAILURE() << "unterminated encoded word in " << value;
            break;
        }
        const std::string word = value.substr(pos, end - pos);
        // RFC 2047 allows 75 characters for a whole word. The 12 are the opening 10 and the
        // closing "?=", which leaves 63, or 60 in full base64 groups.
        EXPECT_LE(word.size() + 12, 75u) << "encoded word too long";
        // Each word is decoded on its own, so a byte split across two words would be lost and the
        // comparison would fail.
        out += decodeBase64(word);
        pos = end + 2;
    }
    return out;
}

/// The base64 body of the attached part.
std::string attachmentOf(const std::string& mail) {
    const auto disp = mail.find("Content-Disposition: attachment");
    const auto start = mail.find("\r\n\r\n", disp) + 4;
    // The body ends before the line break that precedes the boundary. Base64 has no "-", so
    // "\r\n--" cannot occur within it.
    const auto end = mail.find("\r\n--", start);
    return mail.substr(start, end - start);
}

TEST(MailDraft, SubjectIsEncodedAndAttachmentIsBase64) {
    ScratchDir d;
    std::string bytes;
    // 37 is odd, so the bytes run through all 256 values before repeating, including zero, CR, LF
    // and those above 127.
    for (int i = 0; i < 1000; ++i) bytes += static_cast<char>((i * 37) & 0xff);
    struct Case {
        std::string subject;
        std::size_t size;
    };
    // Sizes 0 to 3 cover the empty file and each kind of base64 padding; 1000 leaves a remainder
    // of 1 and 999 none, both over many lines. The long subjects do not fit into one encoded word.
    const std::vector<Case> cases = {
        {"Certificate", 0},
        {"Zertifikat für Ärztin", 1},
        {"証明書", 2},
        {"Certificate", 3},
        {"Blutgasanalyse – Zertifikat für die Teilnahme an der Übung, bestanden mit Auszeichnung", 1000},
        {"血液ガス分析トレーニングの修了証明書をお送りします。ご確認ください。", 999},
    };
    for (const Case& c : cases) {
        const fs::path file = d / "certificate.png";
        ASSERT_TRUE(files::writeWhole(file, bytes.substr(0, c.size)));
        const auto mail = makeMailDraft({c.subject, file});
        ASSERT_TRUE(mail);
        const auto h = headersOf(*mail);
        ASSERT_TRUE(h.count("Subject")) << c.subject;
        EXPECT_EQ(decodeWords(h.at("Subject")), c.subject);
        EXPECT_TRUE(h.count("MIME-Version"));
        EXPECT_NE(mail->find("filename=\"certificate.png\""), std::string::npos);
        const std::string body = attachmentOf(*mail);
        EXPECT_EQ(decodeBase64(body), bytes.substr(0, c.size)) << c.size;
        // 76 is the MIME limit for a base64 line; the 998 below is the general limit for a mail
        // line, both without the CRLF.
        for (const auto& line : splitLines(body)) EXPECT_LE(line.size(), 76u);
        for (const auto& line : splitLines(*mail)) EXPECT_LE(line.size(), 998u);
    }
    EXPECT_FALSE(makeMailDraft({"x", d / "missing.png"}));
}

// PATH belongs to the whole process, so the fixture saves it first and puts it back after each
// test.
class PathEnv : public ::testing::Test {
protected:
    PathEnv() {
        if (const char* p = std::getenv("PATH")) saved_ = p;
    }
    ~PathEnv() override { ::setenv("PATH", saved_.c_str(), 1); }
    static void makeFile(const fs::path& p, bool executable) {
        fs::create_directories(p.parent_path());
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before its mode is set.
        std::ofstream(p) << "#!/bin/sh\nexit 0\n";
        ::chmod(p.c_str(), executable ? 0755 : 0644);
    }
    ScratchDir dir;

private:
    std::string saved_;
};

TEST_F(PathEnv, FindProgramTakesTheFirstExecutableOnPath) {
    makeFile(dir / "one" / "tool", false);  // not executable: skipped
    makeFile(dir / "two" / "tool", true);
    makeFile(dir / "three" / "tool", true);
    // The double colon makes an empty entry, which must not end the search. The third folder also
    // holds an executable, to show that the first match wins.
    const std::string path =
        (dir / "one").string() + "::" + (dir / "two").string() + ":" + (dir / "three").string();
    ::setenv("PATH", path.c_str(), 1);
    EXPECT_EQ(findProgram("tool"), dir / "two" / "tool");
    EXPECT_TRUE(findProgram("no-such-tool-anywhere").empty());
    ::setenv("PATH", (dir / "missing").string().c_str(), 1);
    EXPECT_TRUE(findProgram("tool").empty());
}

TEST_F(PathEnv, WithoutAMailProgramTheDesktopWritesADraftFile) {
    ::setenv("PATH", (dir / "empty").string().c_str(), 1);
    ASSERT_TRUE(files::writeWhole(dir / "c.png", "PNGDATA"));
    ptest::LogCapture logs;
    DesktopServices services(dir / "drafts");
    // Succeeds although no mail program can be found in the folder PATH now names: the written
    // draft counts as success.
    ASSERT_TRUE(services.composeMail({"Zertifikat", dir / "c.png"}));
    const auto draft = files::readWhole(dir / "drafts" / "certificate-mail.eml");
    ASSERT_TRUE(draft);
    EXPECT_EQ(decodeBase64(attachmentOf(*draft)), "PNGDATA");
    EXPECT_EQ(decodeWords(headersOf(*draft).at("Subject")), "Zertifikat");
    EXPECT_TRUE(logs.contains("draft written"));
    // An attachment that cannot be read makes the call fail, with a reason in the log.
    EXPECT_FALSE(services.composeMail({"x", dir / "gone.png"}));
    EXPECT_TRUE(logs.contains("unreadable"));
}

}  // namespace
}  // namespace oxyra
