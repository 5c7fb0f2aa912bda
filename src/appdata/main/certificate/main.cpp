#include "appdata/main/certificate/main.hpp"

#include <algorithm>

#include "appdata/common/game_records.hpp"
#include "appdata/common/header.hpp"
#include "appdata/common/helper.hpp"
#include "appdata/common/star_row.hpp"
#include "appdata/main/certificate/name_text.hpp"

namespace oxyra::appdata::certificate {

namespace {
constexpr float kNameW = 300, kNameH = 26;
constexpr float kNameMinSize = 11;  // a long name shrinks no further than the date's size
constexpr float kStar = 12;
constexpr float kStarStep = kStar * 0.8f;
constexpr float kStarsAfterText = 10;  // from the end of the text to the first star's middle
constexpr float kEdge = 10;            // buttons: from the left edge, and between them
constexpr float kPatchW = 60, kPatchH = 30;
constexpr float kPreviewGap = 6;  // between the preview and the bar, and the buttons
constexpr float kCaretW = 1.5f;
constexpr const char* kPictureName = "certificate.png";
}  // namespace

// ---- building ----------------------------------------------------------------

void CertificateScene::create(const Params&) {
    // The certificate offers no way back to the results.
    ctx.globals.navigationBar->update({.backBtnVisible = false});
    helper::addBg(ctx, view(), 255);
    placeholder_ = helper::L(ctx, "Enter your name here");
    preview_ = rt().display.newGroup(&view());
    buildCertificate();
    buildField();
    buildButtons();
    // Over the certificate's seal on screen; the saved picture keeps the seal.
    const auto& g = ctx.globals;
    patch_ = rt().display.newRect(preview_.get(), g.halfW, g.H - 35, kPatchW, kPatchH,
                                  ctx.app.colours.white.color());
    patch_->anchorY = 0;
    caret_ = rt().display.newRect(preview_.get(), 0, 0, kCaretW, ctx.app.fonts.sizes.certName * 1.1f,
                                  ctx.app.colours.black.color());
    caret_->isVisible = false;
    layOutPreview();
}

void CertificateScene::layOutPreview() {
    // The certificate is drawn for the whole screen, its date at the top edge
    // and its three skill icons where the buttons stand. On screen it is shown
    // smaller, whole, between the bar and the buttons; the picture keeps its size.
    const auto& g = ctx.globals;
    const float top = ctx.globals.navigationBar->height() + kPreviewGap;
    const float bottom = g.halfH + 140 - kPreviewGap;  // the buttons' top
    const float scale = std::min(1.0f, (bottom - top) / g.H);
    preview_->setScale(scale);
    preview_->x = (g.W - g.W * scale) / 2, preview_->y = top;
}

void CertificateScene::buildCertificate() {
    Display& d = rt().display;
    const auto& g = ctx.globals;
    const auto& fonts = ctx.app.fonts;
    certificate_ = d.newGroup(preview_.get());

    auto background = d.newImage(certificate_.get(),
                                 "images/certificate/" + g.DEVICE + "/" + g.LANGUAGE + "/cert.png", g.W, g.H);
    background->anchorX = background->anchorY = 0;

    // Centred in its box: the box's left edge 150 left of the middle, its top
    // above the vertical centre.
    const float nameTop = g.halfH - (helper::isTall(ctx) ? 55 : 10);
    nameLabel_ = d.newText(certificate_.get(),
                           {placeholder_, fonts.imagoBoo, fonts.sizes.certName, kNameW, TextAlign::Center},
                           ctx.app.colours.grey.color());
    nameLabel_->x = g.halfW, nameLabel_->y = nameTop + kNameH / 2;

    buildScoreLine();

    date_ = d.newText(certificate_.get(), {helper::getToday(ctx), fonts.imagoBoo, fonts.sizes.scoreboard - 4},
                      ctx.app.colours.black.color());
    date_->anchorX = 1, date_->anchorY = 0;
    date_->x = g.W - 5, date_->y = 0;
}

void CertificateScene::buildScoreLine() {
    Display& d = rt().display;
    const auto& g = ctx.globals;
    const auto& fonts = ctx.app.fonts;
    // Without a finished game in this run: "0%", "--:--" and no stars.
    const auto totals = game_records::lastGameScores(ctx);
    const std::string percent = totals ? std::to_string(totals->scorePc) : "0";
    const std::string time = totals ? totals->time : "--:--";
    const double stars = totals ? totals->minigameScore : 0;

    GroupPtr line = d.newGroup(certificate_.get());
    scoreText_ = d.newText(
        line.get(),
        {percent + "%, " + helper::L(ctx, "Time") + ": " + time, fonts.imagoBoo, fonts.sizes.scoreboard},
        ctx.app.colours.black.color());
    const int places = game_records::maxGameStars();
    const star_row::Options row{.size = kStar, .step = kStarStep};
    // The text, then the stars, the first one's middle 10 after the text; all of it centred.
    const float textW = scoreText_->width();
    const float lineW = textW + kStarsAfterText - kStar / 2 + star_row::width(places, row);
    const float left = g.halfW - lineW / 2;
    const float top = g.halfH + (helper::isTall(ctx) ? 86 : 112);
    scoreText_->anchorX = scoreText_->anchorY = 0;
    scoreText_->x = left, scoreText_->y = top;
    star_row::Options at = row;
    at.x = left + textW + kStarsAfterText - kStar / 2;
    at.y = top + scoreText_->height() / 2 + 2;
    stars_ = star_row::build(ctx, *line, stars, places, at);
}

void CertificateScene::buildField() {
    const auto& g = ctx.globals;
    const auto& fonts = ctx.app.fonts;
    nameField_ = rt().widgets.newTextField(&view(), {.width = kNameW,
                                                     .height = kNameH,
                                                     .placeholder = placeholder_,
                                                     .font = fonts.imagoBoo,
                                                     .fontSize = fonts.sizes.certName,
                                                     .align = TextAlign::Center,
                                                     .textColor = ctx.app.colours.grey.color(),
                                                     .maxChars = kNameMaxChars});
    // Below the bottom of the screen: never seen.
    nameField_->x = g.halfW, nameField_->y = 2 * g.H;
}

void CertificateScene::buildButtons() {
    const float w = helper::isIpad(ctx) ? 165 : 145;
    mainMenu_ = makeButton("Main Menu", kEdge, &CertificateScene::mainMenu);
    email_ = makeButton("Email Certificate", kEdge + w + kEdge, &CertificateScene::emailCertificate);
}

std::shared_ptr<Button> CertificateScene::makeButton(const std::string& labelKey, float left,
                                                     void (CertificateScene::*action)()) {
    const auto& g = ctx.globals;
    const auto& fonts = ctx.app.fonts;
    const float w = helper::isIpad(ctx) ? 165 : 145;
    const float h = helper::isTall(ctx) ? 99 : 60;
    const std::string folder = "images/results/buttons/" + g.DEVICE + "/";
    auto b = rt().widgets.newButton(&view(),
                                    {.defaultFile = folder + "small_button.png",
                                     .overFile = folder + "small_button_select.png",
                                     .width = w,
                                     .height = h,
                                     .label = helper::L(ctx, labelKey),
                                     .font = fonts.imagoBoo,
                                     .fontSize = fonts.sizes.smallButton,
                                     .labelColor = ctx.app.colours.white.color(),
                                     .onRelease = [this, action](const TouchEvent&) { (this->*action)(); }});
    b->x = left + w / 2, b->y = g.halfH + 140 + h / 2;
    // The face stands on a lip at its bottom: the label sits on the face.
    b->labelNode()->y = -2;
    return b;
}

BarState CertificateScene::bar() const { return {.title = ctx.app.titles.certificate}; }

std::filesystem::path CertificateScene::pictureFile() const { return ctx.rt.paths.temporary / kPictureName; }

// ---- entering and leaving ------------------------------------------------------

void CertificateScene::onEntered(const Params&) {
    nameLabel_->onTap([this](const TapEvent&) {
        if (!focusGiven_ && nameField_) {
            focusGiven_ = true;
            rt().keyboard.setFocus(nameField_);
        }
        return true;
    });
    if (nameField_) nameField_->setOnInput([this](const TextInputEvent& e) { nameInput(e); });
    frameUpdate_ = onFrame([this](const FrameEvent&) {
        updateNameLabel();
        caret_->isVisible = nameField_ && nameField_->hasFocus();
    });
}

void CertificateScene::onExiting() {
    ctx.globals.navigationBar->fadeTitle();
    frameUpdate_.cancel();
    caret_->isVisible = false;
    nameLabel_->onTap(nullptr);
    if (nameField_) {
        nameField_->setOnInput(nullptr);
        if (nameField_->hasFocus()) rt().keyboard.setFocus(nullptr);
        nameField_->removeSelf();
        nameField_.reset();
    }
    focusGiven_ = false;
}

void CertificateScene::destroyed() {
    if (mainMenu_) mainMenu_->removeSelf();
    if (email_) email_->removeSelf();
}

// ---- the name ------------------------------------------------------------------

void CertificateScene::nameInput(const TextInputEvent& e) {
    if (e.phase != "ended" && e.phase != "submitted") return;
    focusGiven_ = false;
    rt().keyboard.setFocus(nullptr);  // "ended" comes once more from this, and changes nothing
}

void CertificateScene::updateNameLabel() {
    if (!nameField_) return;
    const std::string& name = nameField_->text();
    if (labelFor_ && *labelFor_ == name) return;  // measured already
    labelFor_ = name;
    const auto& fonts = ctx.app.fonts;
    const auto engine = rt().display.textEngine();
    const auto measure = [&](const std::string& text, float size) {
        return engine->measure({.text = text, .font = fonts.imagoBoo, .size = size}).width;
    };
    // One line on the underline: a wide name is drawn smaller, and the widest cut.
    const bool blank = isBlankName(name);
    const FittedName fit = fitOnOneLine(blank ? placeholder_ : shownName(name), kNameW, fonts.sizes.certName,
                                        kNameMinSize, measure);
    TextStyle style = nameLabel_->style();
    style.text = fit.text, style.size = fit.size;
    nameLabel_->setStyle(style);
    // A name in the text colour, so that it reads as entered; the placeholder stays grey.
    nameLabel_->color = (blank ? ctx.app.colours.grey : ctx.app.colours.black).color();
    placeCaret(measure(fit.text, fit.size), blank);
}

void CertificateScene::placeCaret(float inkWidth, bool placeholder) {
    // After the centred name, as in a field; before the placeholder, where typing starts.
    const float half = inkWidth / 2;
    caret_->x = nameLabel_->x + (placeholder ? -half - 2 : half + 1);
    caret_->y = nameLabel_->y;
}

// ---- the buttons -----------------------------------------------------------------

void CertificateScene::emailCertificate() {
    const std::string name = nameField_ ? nameField_->text() : std::string();
    if (isBlankName(name)) {
        lifetime().alert({.title = helper::L(ctx, "Error"),
                          .message = helper::L(ctx, "Please enter your name for the certificate"),
                          .buttons = {helper::L(ctx, "Okay")}});
        return;
    }
    // What was typed since the last frame is on the picture too.
    updateNameLabel();
    const std::filesystem::path file = pictureFile();
    // The system may have emptied the temporary folder since start-up.
    rt().paths.ensureWritableDirs();
    if (!savePicture(file)) {
        // Nothing to attach: the player learns it rather than waiting for a mail.
        ctx.log("Certificate: could not save " + file.string());
        lifetime().alert({.title = helper::L(ctx, "Error"),
                          .message = helper::L(ctx, "CERTIFICATE_NOT_SAVED") + "\n" + file.string(),
                          .buttons = {helper::L(ctx, "Okay")}});
        return;
    }
    // The whole name, not the cut one; it travels as one value, never through a shell.
    const MailRequest mail{.subject = helper::L(ctx, "Vandra Oxyra App Certificate") + " - " + name,
                           .attachment = file};
    // The answer comes in a later frame (a mail program may take a moment to
    // fail); it is not heard once the scene is gone.
    mails_.add(
        rt().system->composeMail(mail, [this, file](const MailResult& r) { mailHandedOver(r, file); }));
}

bool CertificateScene::savePicture(const std::filesystem::path& file) {
    // The certificate at its own size, not the preview's: for the moment of
    // drawing, the preview stands at full size in the corner.
    const float x = preview_->x, y = preview_->y, scale = preview_->xScale;
    preview_->x = preview_->y = 0;
    preview_->setScale(1);
    const bool saved = rt().saveNodePng(*certificate_, file);
    preview_->x = x, preview_->y = y;
    preview_->setScale(scale);
    return saved;
}

void CertificateScene::mailHandedOver(const MailResult& result, const std::filesystem::path& picture) {
    const auto say = [this](const std::string& titleKey, const std::string& message) {
        lifetime().alert(
            {.title = helper::L(ctx, titleKey), .message = message, .buttons = {helper::L(ctx, "Okay")}});
    };
    switch (result.handoff) {
        case MailHandoff::MailProgram:
            return;
        case MailHandoff::Draft:
            // No mail program took it: the mail waits as a draft, and the user learns where.
            say("Certificate Saved",
                helper::L(ctx, "CERTIFICATE_DRAFT_SAVED") + "\n" + result.draft.string());
            return;
        case MailHandoff::ShareSheet:
            say("Certificate", helper::L(ctx, "CERTIFICATE_SHARED"));
            return;
        case MailHandoff::DownloadedFile:
            say("Certificate", helper::L(ctx, "CERTIFICATE_DOWNLOADED") + "\n" + picture.filename().string());
            return;
        case MailHandoff::Failed:
            // Not even a draft could be written: at least the picture is there.
            say("Certificate", helper::L(ctx, "CERTIFICATE_SAVED") + "\n" + picture.string());
            return;
    }
}

void CertificateScene::mainMenu() {
    mainMenu_->setEnabled(false);
    email_->setEnabled(false);
    const auto& tr = ctx.app.transitions;
    if (rt().scenes.gotoScene(AppConfig::Scenes::mainMenu,
                              {tr.scenes.back, tr.duration.sceneBack, {{"doTransitions", false}}}))
        return;
    ctx.log("Certificate: cannot open " + std::string(AppConfig::Scenes::mainMenu));
    mainMenu_->setEnabled(true);
    email_->setEnabled(true);
}

}  // namespace oxyra::appdata::certificate
