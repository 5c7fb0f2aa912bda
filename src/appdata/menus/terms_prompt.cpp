#include "appdata/menus/terms_prompt.hpp"

#include "appdata/main/course_material/catalogue.hpp"

namespace oxyra::appdata::menus {

namespace {
using Scenes = etc::config::AppConfig::Scenes;

void viewTerms(AppContext& ctx) {
    const course_material::Catalogue catalogue = course_material::loadCatalogue(ctx);
    // This test must come before back() below, which is undefined on an empty list.
    if (catalogue.mainMenu.empty()) {
        ctx.log("Terms of use: no course catalogue for " + ctx.globals.LANGUAGE);
        return;
    }
    ctx.rt.scenes.gotoScene(Scenes::courseContent, {ctx.app.transitions.scenes.default_,
                                                    ctx.app.transitions.duration.sceneDefault,
                                                    {{"content", catalogue.mainMenu.back().record},
                                                     {"previousScene", Scenes::mainMenu}}});
}
}  // namespace

void checkTermsOfUse(AppContext& ctx, Lifetime& menu) {
    const std::string& terms = ctx.app.files.terms;
    if (ctx.file_io.hasData(terms)) return;
    // Written before the answer: closing the app with the prompt open counts as seen.
    // Unsaved, the prompt shows again at the next start: no harm beyond that.
    if (!ctx.file_io.saveData(terms, {{"viewed", true}})) ctx.log(appdata::FileIO::saveFailed(terms));
    menu.alert({.title = "Terms of Use",
                .message = "By continuing to use this App you agree to Vandra's Terms of Use",
                .buttons = {"Continue", "View Terms"},
                .onClose = [&ctx](int button) {
                    if (button == 2) viewTerms(ctx);
                }});
}

}  // namespace oxyra::appdata::menus
