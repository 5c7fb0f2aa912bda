// A computer's mouse wheel and keys over the app, through the headless
// script commands a maintainer uses: `wheel DY` scrolls the course page or
// the terms under the pointer, and `key Return` / `key Escape` answer the
// alert on screen (its first button and its last).
#include <gtest/gtest.h>

#include <sstream>

#include "app/script.hpp"
#include "platform/widgets/scroll_view.hpp"
#include "support/course_app.hpp"

namespace oxyra::testing {
namespace {

using namespace course;

/// Runs script lines against the app as `--script` does.
void run(AppHarness& app, const std::string& script) {
    std::vector<ScriptCommand> commands;
    std::string error;
    ASSERT_TRUE(parseScript(script, commands, error)) << error;
    std::ostringstream err;
    EXPECT_EQ(runScript(*app, commands, err), 0) << err.str();
}

/// The scroll view of the page viewer on screen.
std::shared_ptr<ScrollView> pageScroll(AppHarness& app) {
    std::shared_ptr<ScrollView> found;
    if (Scene* viewer = app->rt().scenes.find(kContentScene))
        walk(viewer->view(), [&](const NodePtr& n) {
            if (auto v = std::dynamic_pointer_cast<ScrollView>(n)) found = v;
        });
    return found;
}

/// Turns the wheel and gives the offset it left.
float wheel(AppHarness& app, float dy) {
    run(app, "wheel " + std::to_string(dy) + "\nwait 100\n");
    return pageScroll(app)->scrollOffset();
}

TEST(DesktopInput, TheWheelScrollsACoursePageUnderThePointer) {
    for (const Device& d : {kIphone, kIphone5, kIpad}) {
        SCOPED_TRACE(d.model + std::to_string(d.height));
        CourseApp course(d);
        AppHarness& app = course.app;
        run(app,
            "tap \"Course Material\"\nwait 600\ntap \"Sample Collection\"\nwait 600\n"
            "expect-scene appdata.main.course_material.content\n");
        const auto scroll = pageScroll(app);
        ASSERT_TRUE(scroll);
        const float end = std::min(0.0f, scroll->clip->height() - scroll->scrollHeight());
        ASSERT_LT(end, -300) << "the page is long enough to scroll";
        // The pointer stays where the row was tapped, over the page.
        EXPECT_FLOAT_EQ(wheel(app, 300), -300);
        EXPECT_FLOAT_EQ(wheel(app, -120), -180);
        EXPECT_FLOAT_EQ(wheel(app, 100000), end);
        EXPECT_FLOAT_EQ(wheel(app, -100000), 0);
        // Over the bar, above the page, nothing scrolls.
        run(app, "move 160 20\n");
        EXPECT_FLOAT_EQ(wheel(app, 300), 0);
    }
}

TEST(DesktopInput, KeysAnswerTheTermsPromptAndTheWheelScrollsTheTerms) {
    {
        // Return: the first button, "Continue".
        CourseApp course(kIphone5, Terms::AsFound);
        ASSERT_TRUE(course.app->rt().alerts.isOpen());
        run(course.app, "key Return\nwait 600\nexpect-scene appdata.menus.main_menu\n");
        EXPECT_FALSE(course.app->rt().alerts.isOpen());
        EXPECT_FALSE(course.app.logged("Creating content: Terms of Use"));
    }
    // Escape: the last button, "View Terms"; then the terms scroll.
    CourseApp course(kIphone5, Terms::AsFound);
    AppHarness& app = course.app;
    run(app, "key Escape\nwait 600\nexpect-scene appdata.main.course_material.content\n");
    EXPECT_TRUE(app.logged("Creating content: Terms of Use"));
    ASSERT_TRUE(pageScroll(app));
    EXPECT_FLOAT_EQ(wheel(app, 250), -250);  // the pointer: the middle of the screen
    EXPECT_FLOAT_EQ(wheel(app, -50), -200);
}

}  // namespace
}  // namespace oxyra::testing
