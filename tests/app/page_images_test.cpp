// How page images are named on the device and on the content server, and the
// catalogue loader that the course scenes share.
#include <gtest/gtest.h>

#include "appdata/main/course_material/catalogue.hpp"
#include "appdata/main/course_material/page_images.hpp"
#include "support/app_harness.hpp"
#include "support/course_fixture.hpp"

namespace oxyra::testing {
namespace {

namespace cm = appdata::course_material;

// The class name picks the folder argument that the tests below pass on: "iphone" or "ipad", with
// no separate folder for "iphone5".
TEST(PageImages, FolderOfEachDeviceClass) {
    EXPECT_EQ(cm::imageFolder("iphone"), "iphone");
    EXPECT_EQ(cm::imageFolder("iphone5"), "iphone");  // the tall phone shares the phone's pictures
    EXPECT_EQ(cm::imageFolder("ipad"), "ipad");
}

TEST(PageImages, LocalNamesAndVariants) {
    // One catalogue path and what it should turn into. A local of nullopt means the path is
    // refused; the variant is then left empty and is not compared.
    struct Case {
        std::string img, folder;
        std::optional<std::string> local;
        std::string variant;
    };
    // The folder decides the suffixes. For "iphone" the stored name is plain and its variant ends
    // in @2x; for "ipad" the stored name already ends in @2x and its variant in @4x. In both, the
    // leading images/course_material/ becomes course-material/, with a hyphen.
    const Case cases[] = {
        {"images/course_material/iphone/english/introduction.png", "iphone",
         "course-material/iphone/english/introduction.png",
         "course-material/iphone/english/introduction@2x.png"},
        {"images/course_material/ipad/english/introduction.png", "ipad",
         "course-material/ipad/english/introduction@2x.png",
         "course-material/ipad/english/introduction@4x.png"},
        {"images/course_material/ipad/english/blood_gas_parameters/pH.png", "ipad",
         "course-material/ipad/english/blood_gas_parameters/pH@2x.png",
         "course-material/ipad/english/blood_gas_parameters/pH@4x.png"},
        {"images/course_material/iphone/chinese/anticoagulant/anticoagulant1.png", "iphone",
         "course-material/iphone/chinese/anticoagulant/anticoagulant1.png",
         "course-material/iphone/chinese/anticoagulant/anticoagulant1@2x.png"},
        // Not of the catalogue's form: nothing is stored or fetched for these.
        {"images/other/iphone/english/introduction.png", "iphone", std::nullopt, ""},
        {"images/course_material/iphone/english/introduction.jpg", "iphone", std::nullopt, ""},
        {"images/course_material/.png", "iphone", std::nullopt, ""},
        {"images/course_material/iphone/../../../../etc/passwd.png", "iphone", std::nullopt, ""},
        {"images/course_material/iphone/english//x.png", "iphone", std::nullopt, ""},
        {"images/course_material//iphone/x.png", "iphone", std::nullopt, ""},
        {"images/course_material/iphone/./x.png", "iphone", std::nullopt, ""},
        {"images/course_material/iphone\\..\\x.png", "iphone", std::nullopt, ""},
        {"/images/course_material/iphone/english/x.png", "iphone", std::nullopt, ""},
        // The transfer library would decode these into "..": a request outside the course tree.
        {"images/course_material/iphone/english/%2e%2e/%2e%2e/secret.png", "iphone", std::nullopt, ""},
        {"images/course_material/iphone/english/a%20b.png", "iphone", std::nullopt, ""},
    };
    for (const Case& c : cases) {
        const auto local = cm::localImageName(c.img, c.folder);
        EXPECT_EQ(local, c.local) << c.img;
        if (local) {
            EXPECT_EQ(cm::variantName(*local, c.folder), c.variant) << c.img;
        }
    }
}

// pageImageName returns nullopt for a refused path and logs the path as the catalogue has it,
// undecoded, so the faulty record can be found from the log.
TEST(PageImages, ARefusedCataloguePathIsLogged) {
    AppHarness app;
    app->start();
    const std::string img = "images/course_material/iphone/english/%2e%2e/%2e%2e/secret.png";
    EXPECT_EQ(cm::pageImageName(app.ctx(), img, "iphone"), std::nullopt);
    EXPECT_TRUE(app.logged("Not a course image: " + img));
}

TEST(PageImages, FetchSetMakesTheFoldersAndTwoJobs) {
    AppHarness app;
    // The base ends in a slash and the stored name is appended to it as it stands, so the expected
    // addresses below are plain concatenations.
    app.ctx().app.cdn.baseUrl = "https://content.example.org/apps/oxyra/";
    const std::string name = "course-material/iphone/english/anticoagulant/anticoagulant1.png";
    EXPECT_FALSE(cm::isPresent(app.ctx(), name, "iphone"));
    const auto jobs = cm::fetchSet(app.ctx(), name, "iphone");
    // The order matters to the checks below: the picture itself comes first, its variant second.
    // Both jobs keep the same relative path on the server and in the documents folder.
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(jobs[0].cdnImg, "https://content.example.org/apps/oxyra/" + name);
    EXPECT_EQ(jobs[0].localImg, name);
    EXPECT_EQ(jobs[1].cdnImg,
              "https://content.example.org/apps/oxyra/course-material/iphone/english/anticoagulant/"
              "anticoagulant1@2x.png");
    EXPECT_EQ(jobs[1].localImg, "course-material/iphone/english/anticoagulant/anticoagulant1@2x.png");
    // The nested folder is there as soon as fetchSet has returned its jobs, before either file has
    // been downloaded.
    EXPECT_TRUE(
        std::filesystem::is_directory(app.documents() / "course-material/iphone/english/anticoagulant"));
}

TEST(PageImages, PresentMeansWholePngsAndADamagedFileIsRemoved) {
    AppHarness app;
    app->start();  // the debug log goes on
    const std::string name = "course-material/iphone/english/summary.png";
    const std::string variant = "course-material/iphone/english/summary@2x.png";
    const auto docs = app.documents();
    // This test writes the files itself and does not go through fetchSet, so it makes their folder
    // first.
    std::filesystem::create_directories(docs / "course-material/iphone/english");
    TempDir scratch;
    ptest::writeSolidPng(scratch / "good.png", 2, 4, ptest::kBlue);
    const std::string png = *files::readWhole(scratch / "good.png");

    // What lies at a path before the check: nothing, the whole PNG, a folder, or the bytes given
    // in the row.
    enum class File { None, Png, Folder, Other };
    struct Case {
        std::string what;
        // own is what is put at the picture's name, other what is put at the variant's.
        File own, other;
        std::string ownBytes, variantBytes;  // for File::Other
        // The expected answer of isPresent, then whether something is still at each path
        // afterwards. A kept flag is also false where nothing was stored.
        bool present, ownKept, variantKept;
    };
    const std::string html = "<html><body>Please log in to the hospital network</body></html>";
    // The variant is optional but must be whole if it is there: without one the picture counts as
    // present, with a damaged one it does not, although the sound picture stays. A PNG ends with a
    // 12-byte IEND chunk, so cutting 5 bytes leaves the start of the file intact and breaks only
    // its end. A folder in the picture's place makes it absent but is not deleted.
    const std::vector<Case> cases = {
        {"nothing stored", File::None, File::None, "", "", false, false, false},
        {"a whole PNG, no variant", File::Png, File::None, "", "", true, true, false},
        {"both whole PNGs", File::Png, File::Png, "", "", true, true, true},
        {"a login page", File::Other, File::Png, html, "", false, false, true},
        {"an empty file", File::Other, File::None, "", "", false, false, false},
        {"a PNG cut short", File::Other, File::Png, png.substr(0, png.size() - 5), "", false, false, true},
        {"a damaged variant", File::Png, File::Other, "", html, false, true, false},
        {"a folder in its place", File::Folder, File::Png, "", "", false, true, true},
    };
    const auto place = [&](const std::string& at, File kind, const std::string& bytes) {
        if (kind == File::Png) files::writeWhole(docs / at, png);
        if (kind == File::Other) files::writeWhole(docs / at, bytes);
        // The inner folder keeps it from being empty, so a plain remove of the path would fail.
        // File::None matches none of the three branches and writes nothing.
        if (kind == File::Folder) std::filesystem::create_directories(docs / at / "inside");
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The rows share the same two paths, so what the row before left behind has to go.
        // remove_all accepts a missing path, a file or a filled folder.
        std::filesystem::remove_all(docs / name);
        std::filesystem::remove_all(docs / variant);
        place(name, c.own, c.ownBytes);
        place(variant, c.other, c.variantBytes);
        // Both file names recur in the rows, so an old removal line would otherwise count for this
        // one.
        app.log.clear();
        // This call does the deleting, so it has to come before the checks of what is left on
        // disk.
        EXPECT_EQ(cm::isPresent(app.ctx(), name, "iphone"), c.present);
        EXPECT_EQ(std::filesystem::exists(docs / name), c.ownKept);
        EXPECT_EQ(std::filesystem::exists(docs / variant), c.variantKept);
        // A removal is logged just for files with bad content. Comparing with false also proves
        // that missing files, whole PNGs and folders log none.
        const bool removedOwn = c.own == File::Other, removedVariant = c.other == File::Other;
        EXPECT_EQ(app.logged("Removing damaged file: " + name), removedOwn);
        EXPECT_EQ(app.logged("Removing damaged file: " + variant), removedVariant);
    }
}

TEST(CourseCatalogue, LabelsAreTranslatedOnceWhenItLoads) {
    course::Resources resources({{"german", course::catalogue("german")}});
    TempDir docs;
    // The language has to be in the settings file before the harness starts the app on this
    // folder.
    files::writeJson(docs / "settings.json", {{"language", "german"}});
    AppHarness app(kIphone5, &docs.path(), &resources.path());
    app->start();
    const cm::Catalogue c = cm::loadCatalogue(app.ctx());
    ASSERT_EQ(c.mainMenu.size(), 12u);
    ASSERT_EQ(c.bloodGas.size(), 23u);
    EXPECT_EQ(c.mainMenu[5].label, "Probengewinnung");
    EXPECT_EQ(c.mainMenu[5].record["label"], "Probengewinnung");  // what the viewer is handed
    EXPECT_EQ(c.bloodGas[22].label, "Harnstoff");
    EXPECT_FALSE(c.mainMenu[10].hasContent);
    // An entry without content gives an empty list of images, not an error.
    EXPECT_TRUE(c.mainMenu[10].imagesFor("iphone").empty());
    ASSERT_TRUE(c.mainMenu[11].colour);
    EXPECT_FLOAT_EQ(c.mainMenu[11].colour->g, 0.615686274509804f);
    const auto& images = c.mainMenu[5].imagesFor("ipad");
    ASSERT_EQ(images.size(), 2u);
    EXPECT_EQ(images[1].img, "images/course_material/ipad/german/sample_collection/samplecollection2.png");
    EXPECT_FLOAT_EQ(images[1].width, 364);
    EXPECT_FLOAT_EQ(images[1].height, 1377);
    // Loaded once: a second load in another language does not translate it again.
    app.ctx().globals.LANGUAGE = "french";
    // This reads the module directly, not through loadCatalogue: the German label stands in the
    // module's own record, and changing LANGUAGE leaves it there.
    EXPECT_EQ(app.ctx().modules.load(cm::moduleName("german"))->at("mainMenu")[5]["label"],
              "Probengewinnung");
}

// Damage costs as little as possible: an unusable record is dropped whole, while a bad picture,
// colour or font size is dropped from a record that stays.
TEST(CourseCatalogue, DamagedRecordsAreLeftOut) {
    nlohmann::json c = course::catalogue("english");
    c["mainMenu"][0] = "not a record";
    c["mainMenu"][1].erase("scene");
    // Both iPhone pictures of this record are spoilt, one by a negative height and one by a path
    // that is no string, so its iPhone list ends up empty while the iPad list keeps its two.
    c["mainMenu"][2]["content"]["images"]["iphone"][0]["height"] = -5;
    c["mainMenu"][2]["content"]["images"]["iphone"][1]["img"] = 7;
    c["mainMenu"][3]["colour"] = {{"R", 2}, {"G", 0}, {"B", 0}};
    c["mainMenu"][4]["fontSize"] = {{"iphone5", 1e9}, {"ipad", 22}};
    c["bloodGas"] = "none";
    course::Resources resources({{"english", c}});
    AppHarness app(kIphone5, nullptr, &resources.path());
    app->start();
    const cm::Catalogue loaded = cm::loadCatalogue(app.ctx());
    // Records 0 and 1 are gone, so 12 become 10 and the rest move down by two: the old record 2 is
    // now 0, 3 is 1 and 4 is 2.
    ASSERT_EQ(loaded.mainMenu.size(), 10u);
    EXPECT_EQ(loaded.mainMenu[0].label, "Anticoagulant");
    EXPECT_TRUE(loaded.mainMenu[0].imagesFor("iphone").empty());
    EXPECT_EQ(loaded.mainMenu[0].imagesFor("ipad").size(), 2u);
    EXPECT_FALSE(loaded.mainMenu[1].colour);
    // Sizes are judged one by one: 1e9 for iphone5 is dropped and 22 for ipad stays.
    EXPECT_EQ(loaded.mainMenu[2].fontSize, (std::map<std::string, float>{{"ipad", 22}}));
    // A string where the list should be gives an empty list and does not stop mainMenu from
    // loading.
    EXPECT_TRUE(loaded.bloodGas.empty());
}

}  // namespace
}  // namespace oxyra::testing
