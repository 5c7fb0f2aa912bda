#pragma once
// The certificate, "appdata.main.certificate.main": the last game's
// percentage, time and stars on a certificate with the player's name and
// today's date, saved as certificate.png in the temporary folder and handed
// to the mail composer.
//
//   certificate group (the saved picture)   background, name label, score
//                                           line with its star row, date
//   preview group (on screen)               the certificate, shrunk to fit
//                                           between the bar and the buttons,
//                                           with the white patch and the caret
//   on screen only                          the two buttons
//   off screen                              the name field, at twice the
//                                           content height: only the keyboard
//                                           and the name label show its text
//
// Tapping the name label gives the field the keyboard focus; "ended" or
// "submitted" takes it away again. While the scene is entered the label is
// set from the field every frame, on one line of its box (name_text.hpp), in
// the text colour (the placeholder in grey), with a caret after it while the
// field has the focus.
// The mail composer answers in a later frame; when no mail program took the
// mail, an alert says where the draft or the picture is.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "appdata/common/app_scene.hpp"
#include "platform/widgets/button.hpp"
#include "platform/widgets/text_field.hpp"

namespace oxyra::appdata::certificate {

class CertificateScene : public AppScene {
public:
    explicit CertificateScene(AppContext& context)
        : AppScene(context, etc::config::AppConfig::Scenes::certificate) {}

    void create(const Params&) override;
    void destroyed() override;

    /// Where the certificate picture goes.
    [[nodiscard]] std::filesystem::path pictureFile() const;

    /// For tests: what the scene is made of.
    [[nodiscard]] const GroupPtr& certificate() const { return certificate_; }
    [[nodiscard]] const std::shared_ptr<Text>& nameLabel() const { return nameLabel_; }
    [[nodiscard]] const std::shared_ptr<Text>& scoreText() const { return scoreText_; }
    [[nodiscard]] const GroupPtr& stars() const { return stars_; }
    [[nodiscard]] const std::shared_ptr<Text>& date() const { return date_; }
    [[nodiscard]] const std::shared_ptr<TextField>& nameField() const { return nameField_; }
    [[nodiscard]] const std::shared_ptr<Button>& mainMenuButton() const { return mainMenu_; }
    [[nodiscard]] const std::shared_ptr<Button>& emailButton() const { return email_; }
    [[nodiscard]] const std::shared_ptr<Rect>& whitePatch() const { return patch_; }
    [[nodiscard]] const GroupPtr& preview() const { return preview_; }
    [[nodiscard]] const std::shared_ptr<Rect>& caret() const { return caret_; }

protected:
    [[nodiscard]] BarState bar() const override;
    void onEntered(const Params&) override;
    void onExiting() override;

private:
    using AppConfig = etc::config::AppConfig;
    void buildCertificate();
    void buildScoreLine();
    void buildField();
    void buildButtons();
    void layOutPreview();
    void placeCaret(float inkWidth, bool placeholder);
    bool savePicture(const std::filesystem::path& file);
    std::shared_ptr<Button> makeButton(const std::string& labelKey, float left,
                                       void (CertificateScene::*action)());
    void updateNameLabel();
    void nameInput(const TextInputEvent& e);
    void emailCertificate();
    void mailHandedOver(const MailResult& result, const std::filesystem::path& picture);
    void mainMenu();

    GroupPtr preview_, certificate_, stars_;
    std::shared_ptr<Text> nameLabel_, scoreText_, date_;
    std::shared_ptr<TextField> nameField_;
    std::shared_ptr<Button> mainMenu_, email_;
    std::shared_ptr<Rect> patch_, caret_;
    std::string placeholder_;
    std::optional<std::string> labelFor_;  // the field's text the name label shows
    bool focusGiven_ = false;
    Handle frameUpdate_;
    HandleBag mails_;  // the mails whose answer is still to come
};

}  // namespace oxyra::appdata::certificate
