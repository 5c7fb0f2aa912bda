// The mail draft (subject as an encoded header, attachment in base64), the
// desktop's mail composer (xdg-email, reaped without waiting, and a draft
// under a new name when no mail program takes the mail), and finding
// programs on PATH.
#include "platform/native/system_services.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <thread>

#include "platform/system/files.hpp"
#include "support/platform_fixture.hpp"

namespace oxyra {
namespace {

namespace fs = std::filesystem;
using ptest::ScratchDir;

// Shifts six bits per character into `acc` and takes a byte off the top as soon as eight are
// there. Padding and line breaks are skipped, so a wrapped body decodes as one piece. Bits left at
// the end are dropped: "QQ==" brings 12 bits, of which eight become 'A' and four zeros stay
// behind.
std::string decodeBase64(const std::string& in) {
    static const std::string t = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    unsigned acc = 0;
    int bits = 0;
    for (char c : in) {
        if (c == '=' || c == '\r' || c == '\n') continue;
        const auto v = t.find(c);
        EXPECT_NE(v, std::string::npos) << "not base64: " << int(c);
        // `acc` is not cleared between bytes: old bits run out at the top of the unsigned value,
        // and the 0xff mask below keeps just the newest byte.
        acc = (acc << 6) | static_cast<unsigned>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((acc >> bits) & 0xff);
        }
    }
    return out;
}

// Splits at CRLF pairs alone, so a bare LF stays inside its line. Text that ends in CRLF gives a
// last empty line ("a\r\n" becomes "a" and ""), and an empty text gives one empty line.
std::vector<std::string> splitLines(const std::string& s) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start <= s.size()) {
        auto end = s.find("\r\n", start);
        // Without a further CRLF the rest of the text is the last line, and `start` then lands
        // past the size, which ends the loop.
        if (end == std::string::npos) end = s.size();
        lines.push_back(s.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

/// The mail's top header block, unfolded: name -> value.
std::map<std::string, std::string> headersOf(const std::string& mail) {
    // Values keep the blank after the colon and the blank that starts a folded line. A name that
    // occurs twice keeps its last value.
    std::map<std::string, std::string> h;
    std::string last;
    for (const auto& line : splitLines(mail)) {
        // The first empty line ends the header block, so headers of the mail's inner parts are not
        // picked up.
        if (line.empty()) break;
        if (line[0] == ' ' || line[0] == '\t') {
            EXPECT_FALSE(last.empty()) << "continuation without header";
            h[last] += line;
            continue;
        }
        const auto colon = line.find(':');
        EXPECT_NE(colon, std::string::npos) << "not a header line: " << line;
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
    // Text outside encoded words is passed over, which drops the folding blanks between two words.
    // It also means that a subject sent as plain text decodes to "" and fails the comparison, even
    // when it is pure ASCII.
    while ((pos = value.find("=?UTF-8?B?", pos)) != std::string::npos) {
        pos += 10;
        const auto end = value.find("?=", pos);
        if (end == std::string::npos) {
            ADD_FAILURE() << "unterminated encoded word in " << value;
            break;
        }
        const std::string word = value.substr(pos, end - pos);
        // The 12 characters are the "=?UTF-8?B?" (10) skipped above and the closing "?=" (2). RFC
        // 2047 allows 75 for the whole word.
        EXPECT_LE(word.size() + 12, 75u) << "encoded word too long";
        out += decodeBase64(word);
        pos = end + 2;
    }
    return out;
}

/// The base64 body of the attached part.
std::string attachmentOf(const std::string& mail) {
    // The body starts after the empty line that ends the part's own headers, and stops before the
    // next boundary line. Base64 has no '-', so "\r\n--" cannot match inside the body itself.
    const auto disp = mail.find("Content-Disposition: attachment");
    const auto start = mail.find("\r\n\r\n", disp) + 4;
    const auto end = mail.find("\r\n--", start);
    return mail.substr(start, end - start);
}

TEST(MailDraft, SubjectIsEncodedAndAttachmentIsBase64) {
    ScratchDir d;
    std::string bytes;
    // 37 is odd, so the low byte runs through all 256 values before it repeats; the attachment
    // thus holds zeros, line ends and bytes above 127.
    for (int i = 0; i < 1000; ++i) bytes += static_cast<char>((i * 37) & 0xff);
    struct Case {
        std::string subject;
        std::size_t size;
    };
    // Sizes 0 to 3 go through an empty body and each kind of base64 padding; 1000 (3 * 333 + 1)
    // and 999 (3 * 333) need several lines, with and without padding. The two long subjects do not
    // fit into one encoded word.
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
        // MIME limits a base64 line to 76 characters; the next check is the limit of 998 for a
        // line of the mail as a whole.
        for (const auto& line : splitLines(body)) EXPECT_LE(line.size(), 76u);
        for (const auto& line : splitLines(*mail)) EXPECT_LE(line.size(), 998u);
    }
    // An attachment that cannot be read gives no draft at all, not a mail without its picture.
    EXPECT_FALSE(makeMailDraft({"x", d / "missing.png"}));
}

// PATH belongs to the whole process, and tests run one after another in it. The fixture takes a
// copy before a test body changes PATH and puts it back afterwards, also when an ASSERT ended the
// test early.
class PathEnv : public ::testing::Test {
protected:
    PathEnv() {
        if (const char* p = std::getenv("PATH")) saved_ = p;
    }
    ~PathEnv() override { ::setenv("PATH", saved_.c_str(), 1); }
    static void makeFile(const fs::path& p, bool executable) {
        fs::create_directories(p.parent_path());
        // The stream is a temporary, so the file is written and closed at the end of this
        // statement, before its mode is set.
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
    // The "::" puts an empty entry between the first two folders; the search has to get past it to
    // reach "two".
    const std::string path =
        (dir / "one").string() + "::" + (dir / "two").string() + ":" + (dir / "three").string();
    ::setenv("PATH", path.c_str(), 1);
    EXPECT_EQ(findProgram("tool"), dir / "two" / "tool");
    EXPECT_TRUE(findProgram("no-such-tool-anywhere").empty());
    ::setenv("PATH", (dir / "missing").string().c_str(), 1);
    EXPECT_TRUE(findProgram("tool").empty());
}

/// Polls `services` until no mail is under way (a few seconds of real time at most).
void settle(SystemServices& services) {
    for (int i = 0; i < 500 && services.waiting(); ++i) {
        services.poll();
        // Sleeps only while something is still under way, so a mail that ends at the first poll
        // costs no delay.
        if (services.waiting()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // A failed ASSERT leaves this helper but not the test that called it, so the caller's own
    // checks still run.
    ASSERT_FALSE(services.waiting());
}

/// A stand-in xdg-email in its own folder, first on PATH: `body` is its shell script.
void fakeXdgEmail(const fs::path& dir, const std::string& body) {
    // PATH is replaced, not extended, so an xdg-email in some other folder of the user's PATH is
    // out of reach. /usr/bin and /bin stay behind the fake one because the scripts call programs
    // such as mv and sleep. Use it from PathEnv tests, which restore PATH.
    fs::create_directories(dir);
    std::ofstream(dir / "xdg-email") << "#!/bin/sh\n" << body << "\n";
    ::chmod((dir / "xdg-email").c_str(), 0755);
    ::setenv("PATH", (dir.string() + ":/usr/bin:/bin").c_str(), 1);
}

// Gives bare names, sorted because a directory is listed in no fixed order. With the error code a
// missing folder gives an empty list instead of an exception.
std::vector<fs::path> filesIn(const fs::path& dir) {
    std::vector<fs::path> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) out.push_back(e.path().filename());
    std::sort(out.begin(), out.end());
    return out;
}

TEST_F(PathEnv, WhenNoMailProgramTakesTheMailItIsKeptAsADraft) {
    // No xdg-email at all, or one that fails (as it does with no mail program
    // set up), or one that is killed: each send leaves a draft of its own.
    struct Case {
        const char* what;
        std::string script;  // empty: none on PATH
    };
    // In the last script the shell kills itself, so it ends by a signal and has no exit code to
    // look at.
    const Case cases[] = {{"none on PATH", ""}, {"exits 3", "exit 3"}, {"killed", "kill -9 $$"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir d;
        if (c.script.empty())
            ::setenv("PATH", (d / "empty").c_str(), 1);
        else
            fakeXdgEmail(d / "bin", c.script);
        ASSERT_TRUE(files::writeWhole(d / "certificate.png", "PNGDATA"));
        ptest::LogCapture logs;
        DesktopServices services(d / "drafts");
        std::vector<MailResult> results;
        const auto keep = [&](const MailResult& r) { results.push_back(r); };
        auto first = services.composeMail({"Zertifikat", d / "certificate.png"}, keep);
        // The result has to come later, from a poll, even when there is no program to start and
        // the outcome could be known at once.
        EXPECT_TRUE(results.empty()) << "told during the call";
        // The second certificate replaces the picture while the first mail is under way.
        ASSERT_TRUE(files::writeWhole(d / "certificate.png", "PNGDATA2"));
        auto second = services.composeMail({"Certificat", d / "certificate.png"}, keep);
        settle(services);
        // `results[0]` and `results[1]` are read further down, so a wrong count must end the test
        // here.
        ASSERT_EQ(results.size(), 2u);
        // Two drafts, one a minute: certificate-mail-2027-01-01-2103.eml, then ...-2.eml.
        const auto drafts = filesIn(d / "drafts");
        ASSERT_EQ(drafts.size(), 2u);
        // Keyed by subject, so the check does not depend on which of the two mails ends first.
        std::map<std::string, std::string> pictureBySubject;
        for (const MailResult& r : results) {
            EXPECT_EQ(r.handoff, MailHandoff::Draft);
            EXPECT_EQ(r.draft.parent_path(), d / "drafts");
            // The "-2" is optional because the clock may pass into the next minute between the two
            // drafts; then their times differ and neither name needs a suffix.
            EXPECT_TRUE(std::regex_match(r.draft.filename().string(),
                                         std::regex(R"(certificate-mail-\d{4}-\d\d-\d\d-\d{4}(-2)?\.eml)")))
                << r.draft;
            const auto text = files::readWhole(r.draft);
            ASSERT_TRUE(text);
            pictureBySubject[decodeWords(headersOf(*text).at("Subject"))] = decodeBase64(attachmentOf(*text));
        }
        EXPECT_NE(results[0].draft, results[1].draft);
        // Each draft holds the picture as it was when its mail was asked for.
        EXPECT_EQ(pictureBySubject, (std::map<std::string, std::string>{{"Zertifikat", "PNGDATA"},
                                                                        {"Certificat", "PNGDATA2"}}));
        EXPECT_TRUE(logs.contains("draft written"));
    }
}

TEST_F(PathEnv, AMailProgramThatTakesTheMailLeavesNoDraft) {
    fakeXdgEmail(dir / "bin", "exit 0");
    ASSERT_TRUE(files::writeWhole(dir / "c.png", "PNGDATA"));
    DesktopServices services(dir / "drafts");
    std::vector<MailHandoff> told;
    auto h =
        services.composeMail({"x", dir / "c.png"}, [&](const MailResult& r) { told.push_back(r.handoff); });
    settle(services);
    EXPECT_EQ(told, std::vector<MailHandoff>{MailHandoff::MailProgram});
    // When the mail is taken, not even the drafts folder is created.
    EXPECT_FALSE(fs::exists(dir / "drafts"));
}

TEST_F(PathEnv, WithoutAttachmentOrDraftFolderTheMailFails) {
    ::setenv("PATH", (dir / "empty").c_str(), 1);
    ASSERT_TRUE(files::writeWhole(dir / "c.png", "PNGDATA"));
    ASSERT_TRUE(files::writeWhole(dir / "blocked", "a file where the folder would be"));
    ptest::LogCapture logs;
    // Each service fails in its own way. The first is asked to send a picture that was never
    // written; the second has a regular file where the parent of its drafts folder would be, which
    // stops the folder from being created whatever the user's rights are.
    DesktopServices unreadable(dir / "drafts"), blocked(dir / "blocked" / "drafts");
    std::vector<MailHandoff> told;
    const auto keep = [&](const MailResult& r) { told.push_back(r.handoff); };
    auto a = unreadable.composeMail({"x", dir / "gone.png"}, keep);
    auto b = blocked.composeMail({"x", dir / "c.png"}, keep);
    settle(unreadable);
    settle(blocked);
    // Both results are the same, so their order does not matter here; the two log texts below tell
    // the reasons apart.
    EXPECT_EQ(told, (std::vector<MailHandoff>{MailHandoff::Failed, MailHandoff::Failed}));
    EXPECT_TRUE(logs.contains("unreadable"));
    EXPECT_TRUE(logs.contains("no draft could be written"));
}

TEST_F(PathEnv, ACancelledMailIsStillKeptButNotTold) {
    fakeXdgEmail(dir / "bin", "exit 4");
    ASSERT_TRUE(files::writeWhole(dir / "c.png", "PNGDATA"));
    DesktopServices services(dir / "drafts");
    bool told = false;
    Handle h = services.composeMail({"x", dir / "c.png"}, [&](const MailResult&) { told = true; });
    // Cancelling takes away the callback, not the mail: the program still ends with 4, and the
    // draft is written as for a mail nobody cancelled.
    h.cancel();
    settle(services);
    EXPECT_FALSE(told);
    EXPECT_EQ(filesIn(dir / "drafts").size(), 1u);
}

TEST_F(PathEnv, AMailProgramStillOpenNeitherHoldsUpTheEndNorStaysAZombie) {
    // A mail program whose window stays open: it does not end by itself.
    const fs::path pidFile = dir / "pid";
    // The script writes its process id to a ".part" file and renames it, so once `pidFile` exists
    // its content is complete. `exec` puts sleep in the shell's place under the same id, so the id
    // read below is that of the program that stays open.
    fakeXdgEmail(dir / "bin", "echo $$ > '" + pidFile.string() + ".part' && mv '" + pidFile.string() +
                                  ".part' '" + pidFile.string() + "'\nexec sleep 300");
    ASSERT_TRUE(files::writeWhole(dir / "c.png", "PNGDATA"));
    pid_t pid = 0;
    {
        DesktopServices services(dir / "drafts");
        auto h = services.composeMail({"x", dir / "c.png"}, [](const MailResult&) {});
        for (int i = 0; i < 500 && !fs::exists(pidFile); ++i) {
            services.poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_TRUE(fs::exists(pidFile));
        std::ifstream(pidFile) >> pid;
        // Also guards the kill() below, where an id of 0 would signal the test's whole process
        // group.
        ASSERT_GT(pid, 0);
        EXPECT_TRUE(services.waiting());
    }
    // The services are gone and the program runs on: they did not wait for it.
    const auto state = [pid] {
        // The stat line starts with the id, the name in brackets and the state letter. Reading by
        // blanks works because neither "(xdg-email)" nor "(sleep)" contains one.
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string pidText, name, s;
        stat >> pidText >> name >> s;
        return s;  // "" once it is gone
    };
    EXPECT_NE(state(), "");
    EXPECT_NE(state(), "Z");
    // When it ends it is reaped: it does not stay behind as a zombie.
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    // A zombie keeps its /proc entry, with state "Z", until it is reaped. An empty state therefore
    // proves more than that the program has ended.
    for (int i = 0; i < 500 && state() != ""; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(state(), "");
}

TEST(NewFile, NeverReplacesAFile) {
    ScratchDir d;
    ASSERT_TRUE(files::writeWhole(d / "draft.eml", "first"));
    ASSERT_TRUE(files::writeWhole(d / "draft-3.eml", "third"));
    // The first free name is taken, counting from 2: "draft" is there, so this becomes "draft-2".
    // The next call finds "draft", "draft-2" and "draft-3" taken and gets "draft-4".
    EXPECT_EQ(writeNewFile(d.path(), "draft", ".eml", "second"), d / "draft-2.eml");
    EXPECT_EQ(writeNewFile(d.path(), "draft", ".eml", "fourth"), d / "draft-4.eml");
    EXPECT_EQ(files::readWhole(d / "draft.eml"), "first");
    EXPECT_EQ(files::readWhole(d / "draft-2.eml"), "second");
    EXPECT_EQ(files::readWhole(d / "draft-3.eml"), "third");
    EXPECT_EQ(files::readWhole(d / "draft-4.eml"), "fourth");
    // Nothing half-made is left beside them, and a missing folder is a failure.
    EXPECT_EQ(filesIn(d.path()).size(), 4u);
    EXPECT_TRUE(writeNewFile(d / "missing", "draft", ".eml", "x").empty());
}

}  // namespace
}  // namespace oxyra
