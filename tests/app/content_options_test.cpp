// Where the app fetches the course from: a configured host over HTTPS, else
// the course tree the build made, as a file:// address; and the certificate
// file a local test server needs.
#include <gtest/gtest.h>

#include "app/cli.hpp"
#include "platform/system/files.hpp"
#include "support/temp_dir.hpp"

namespace oxyra::testing {
namespace {

AppOptions optionsFor(const std::vector<std::string>& args) {
    CliOptions cli;
    EXPECT_EQ(parseCli(args, cli), std::nullopt);
    AppOptions o;
    EXPECT_EQ(appOptions(cli, o), std::nullopt);
    return o;
}

TEST(ContentOptions, HostFromTheFlagOrTheSettingsElseTheBuiltTree) {
    TempDir dir;
    const auto cfg = (dir / "config.json").string();
    const std::string ca = (dir / "ca.pem").string();
    files::writeWhole(dir / "ca.pem", "-----BEGIN CERTIFICATE-----\n");
    files::writeWhole(dir / "config.json", R"({"contentHost": "cdn.example.org", "caFile": ")" + ca + "\"}");
    files::writeWhole(dir / "empty.json", "{}");

    const AppOptions flag = optionsFor({"--config", cfg, "--content-host", "127.0.0.1:8443"});
    EXPECT_EQ(flag.contentHost, "127.0.0.1:8443");
    EXPECT_EQ(flag.contentBase, "");
    EXPECT_EQ(flag.caFile, ca);

    const AppOptions settings = optionsFor({"--config", cfg});
    EXPECT_EQ(settings.contentHost, "cdn.example.org");
    EXPECT_EQ(settings.contentBase, "");

    // Nothing configured: the build's own tree, read offline.
    const AppOptions none = optionsFor({"--config", (dir / "empty.json").string()});
    EXPECT_EQ(none.contentBase, "file://" OXYRA_COURSE_SERVED "/apps/oxyra/");
    EXPECT_EQ(none.caFile, "");

    // A host that would change what the address means is refused, not swapped
    // for another.
    for (const char* host : {"evil.org/x?", "a b", ""}) {
        CliOptions c;
        EXPECT_EQ(
            parseCli({"--content-host", host}, c),
            "--content-host needs a host name of letters, digits, dots and hyphens, with an optional :port")
            << host;
    }
}

TEST(ContentOptions, TheCertificateFileMustExist) {
    TempDir dir;
    files::writeWhole(dir / "ca.pem", "-----BEGIN CERTIFICATE-----\n");
    CliOptions cli;
    EXPECT_EQ(parseCli({"--ca-file", (dir / "ca.pem").string()}, cli), std::nullopt);
    EXPECT_EQ(cli.caFile, (dir / "ca.pem").string());
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--ca-file"},
                                                 {"--ca-file", (dir / "missing.pem").string()},
                                                 {"--ca-file", dir.path().string()}}) {
        CliOptions c;
        EXPECT_EQ(parseCli(args, c), "--ca-file needs a PEM file that exists") << args.back();
    }
}

}  // namespace
}  // namespace oxyra::testing
