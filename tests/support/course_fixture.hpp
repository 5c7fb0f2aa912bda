#pragma once
// The course material for tests: catalogues of the shipped form, a resource
// tree that holds them beside the build's own resources, a served tree of
// small real PNGs, and a content server on 127.0.0.1 over that tree that
// counts what it is asked for, can answer some names with an error status or
// send them to a login page (as a hospital's guest Wi-Fi does), and can hold
// every answer back until released.
#include <httplib.h>
#include <sys/socket.h>

#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/system/files.hpp"
#include "support/platform_fixture.hpp"
#include "support/temp_dir.hpp"

namespace oxyra::testing::course {

/// One page of a menu: its label key, its files below the language folder
/// (none for the blood-gas entry) and its English heights per image folder.
struct Page {
    const char* label;
    std::vector<std::string> files;
    std::vector<int> iphone, ipad;
};

inline const std::vector<Page>& mainPages() {
    static const std::vector<Page> pages = {
        {"Introduction", {"introduction.png"}, {1121}, {1344}},
        {"Collection Devices", {"collectiondevices.png"}, {1048}, {1256}},
        {"Anticoagulant",
         {"anticoagulant/anticoagulant1.png", "anticoagulant/anticoagulant2.png"},
         {920, 1166},
         {1104, 1398}},
        {"Sample Site", {"samplesite.png"}, {1082}, {1297}},
        {"Patient Preparation", {"patientpreparation.png"}, {683}, {814}},
        {"Sample Collection",
         {"sample_collection/samplecollection1.png", "sample_collection/samplecollection2.png"},
         {1048, 1146},
         {1254, 1377}},
        {"Sample Mixing", {"samplemixing.png"}, {507}, {607}},
        {"Sample Treatment and Transport",
         {"sample_treatment_transport/sampletreatmentandtransport1.png",
          "sample_treatment_transport/sampletreatmentandtransport2.png"},
         {1067, 1182},
         {1275, 1422}},
        {"Immediate Pre-Analysis", {"immediatepreanalysis.png"}, {1056}, {1265}},
        {"Summary", {"summary.png"}, {1484}, {1778}},
        {"Blood Gas Parameters", {}, {}, {}},
        {"Terms of Use",
         {"terms_of_use/termsofuse1.png", "terms_of_use/termsofuse2.png", "terms_of_use/termsofuse3.png"},
         {1584, 1207, 1258},
         {1908, 1448, 1533}},
    };
    return pages;
}

inline const std::vector<Page>& bloodGasPages() {
    static const std::vector<Page> pages = [] {
        std::vector<Page> p = {{"Introduction",
                                {"introduction/introduction1.png", "introduction/introduction2.png"},
                                {963, 823},
                                {1136, 1008}}};
        const std::vector<std::tuple<const char*, const char*, int, int>> one = {
            {"pH", "pH.png", 609, 729},         {"H+", "HPlus.png", 669, 802},
            {"pO2", "PO2.png", 921, 1103},      {"pCO2", "PCO2.png", 981, 1176},
            {"Na+", "NaPlus.png", 884, 1059},   {"K+", "KPlus.png", 920, 1103},
            {"Cl-", "CIMinus.png", 863, 1035},  {"Ca++", "CaPlusPlus.png", 974, 1168},
            {"Glu", "Glu.png", 914, 1096},      {"Lac", "Lac.png", 901, 1080},
            {"ctHb", "ctHb.png", 988, 1184},    {"sO2%", "sO2.png", 1043, 1250},
            {"O2Hb", "O2Hb.png", 941, 1127},    {"HHb", "HHb.png", 782, 937},
            {"COHb", "COHb.png", 836, 1002},    {"MetHb", "MetHb.png", 935, 1121},
            {"SulfHb", "SulfHb.png", 737, 884}, {"Bilirubin", "Bilirubin.png", 882, 1057},
            {"Hct", "Hct.png", 809, 970},       {"HCO3-", "HCO3.png", 988, 1184},
            {"BE", "BE.png", 781, 936},         {"Urea", "Urea.png", 899, 1077}};
        for (const auto& [label, file, h1, h2] : one) p.push_back({label, {file}, {h1}, {h2}});
        for (auto& page : p)
            for (auto& f : page.files) f = "blood_gas_parameters/" + f;
        return p;
    }();
    return pages;
}

inline constexpr const char* kContentScene = "appdata.main.course_material.content";
inline constexpr const char* kBloodGasScene = "appdata.main.course_material.blood_gas";

inline nlohmann::json entryOf(const Page& page, const std::string& language) {
    if (page.files.empty()) return {{"label", page.label}, {"scene", kBloodGasScene}};
    nlohmann::json images = nlohmann::json::object();
    for (const char* folder : {"iphone", "ipad"}) {
        const auto& heights = std::string(folder) == "ipad" ? page.ipad : page.iphone;
        nlohmann::json list = nlohmann::json::array();
        for (std::size_t i = 0; i < page.files.size(); ++i)
            list.push_back({{"img", std::string("images/course_material/") + folder + "/" + language + "/" +
                                        page.files[i]},
                            {"width", std::string(folder) == "ipad" ? 364 : 320},
                            {"height", heights[i]}});
        images[folder] = list;
    }
    nlohmann::json e = {{"label", page.label}, {"scene", kContentScene}, {"content", {{"images", images}}}};
    if (std::string(page.label) == "Terms of Use")
        e["colour"] = {{"R", 0.09803921568627451}, {"G", 0.615686274509804}, {"B", 0.4196078431372549}};
    return e;
}

/// A catalogue of the shipped form (labels are translation keys) for a language.
inline nlohmann::json catalogue(const std::string& language) {
    nlohmann::json c = {{"mainMenu", nlohmann::json::array()}, {"bloodGas", nlohmann::json::array()}};
    for (const auto& p : mainPages()) c["mainMenu"].push_back(entryOf(p, language));
    for (const auto& p : bloodGasPages()) c["bloodGas"].push_back(entryOf(p, language));
    return c;
}

/// Every file below the language folder, in catalogue order.
inline std::vector<std::string> allFiles() {
    std::vector<std::string> out;
    for (const auto* list : {&mainPages(), &bloodGasPages()})
        for (const auto& p : *list) out.insert(out.end(), p.files.begin(), p.files.end());
    return out;
}

/// The build's resources, with the course catalogues given (by language) in
/// place of whatever the build has.
class Resources {
public:
    explicit Resources(const std::map<std::string, nlohmann::json>& catalogues) {
        namespace fs = std::filesystem;
        const fs::path built = OXYRA_BUILD_RESOURCE_DIR;
        fs::create_directories(dir_ / "etc/config/course_material");
        fs::create_directory_symlink(built / "images", dir_ / "images");
        for (const auto& e : fs::directory_iterator(built / "etc/config")) {
            const auto name = e.path().filename();
            if (name == "course_material") continue;
            if (e.is_directory())
                fs::create_directory_symlink(e.path(), dir_ / "etc/config" / name);
            else
                fs::create_symlink(e.path(), dir_ / "etc/config" / name);
        }
        for (const auto& [language, value] : catalogues)
            files::writeJson(dir_ / "etc/config/course_material" / (language + ".json"), value);
    }
    [[nodiscard]] const std::filesystem::path& path() const { return dir_.path(); }

private:
    TempDir dir_;
};

/// The served tree's root: below it apps/oxyra/course-material/...
/// Writes, for a language, the two files of each page image in both folders
/// (iphone: plain and @2x; ipad: @2x and @4x), each a small PNG.
inline void writeServedTree(const std::filesystem::path& root, const std::string& language) {
    for (const auto& file : allFiles()) {
        const std::string stem = file.substr(0, file.size() - 4);
        for (const auto& [folder, suffixes] :
             {std::pair<const char*, std::vector<const char*>>{"iphone", {"", "@2x"}},
              {"ipad", {"@2x", "@4x"}}})
            for (const char* suffix : suffixes)
                ptest::writeSolidPng(
                    root / "apps/oxyra/course-material" / folder / language / (stem + suffix + ".png"), 2, 4,
                    ptest::kBlue);
    }
}

/// A content server on 127.0.0.1 over a folder: GET /<path> answers the file
/// below the root, 404 when there is none.
class Server {
public:
    explicit Server(std::filesystem::path root) : root_(std::move(root)) {
        server_.new_task_queue = [] { return new httplib::ThreadPool(100); };
        server_.set_socket_options([this](socket_t sock) {
            httplib::default_socket_options(sock);
            listenFd_ = sock;
        });
        server_.Get(".*", [this](const httplib::Request& req, httplib::Response& res) { answer(req, res); });
        port_ = server_.bind_to_any_port("127.0.0.1");
        if (port_ <= 0) return;
        ::listen(listenFd_, 256);  // Debian's build listens with a backlog of 5
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    ~Server() {
        release();
        server_.stop();
        if (thread_.joinable()) thread_.join();
    }
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    [[nodiscard]] bool ok() const { return port_ > 0; }
    /// The content base URL, ending in "apps/oxyra/".
    [[nodiscard]] std::string base() const {
        return "http://127.0.0.1:" + std::to_string(port_) + "/apps/oxyra/";
    }

    /// Answers the name below the base with this status and an error page.
    void failWith(const std::string& localName, int status) {
        std::lock_guard lock(mutex_);
        failures_["/apps/oxyra/" + localName] = status;
    }
    /// Answers the name below the base as a guest network does before its
    /// user has logged in: a redirect to a login page, which answers 200.
    void divert(const std::string& localName) {
        std::lock_guard lock(mutex_);
        diversions_.insert("/apps/oxyra/" + localName);
    }
    /// Holds every answer back until permit() or release().
    void hold() {
        std::lock_guard lock(mutex_);
        held_ = true;
    }
    /// Lets `n` held answers go, whichever come first.
    void permit(int n = 1) {
        {
            std::lock_guard lock(mutex_);
            permits_ += n;
        }
        cv_.notify_all();
    }
    /// Holds the answers of this name below the base back until permitted one by one.
    void gate(const std::string& localName) {
        std::lock_guard lock(mutex_);
        gates_["/apps/oxyra/" + localName] = 0;
    }
    void permitGated(const std::string& localName) {
        {
            std::lock_guard lock(mutex_);
            ++gates_["/apps/oxyra/" + localName];
        }
        cv_.notify_all();
    }
    /// Serves this name as it is again: no error, no login page, no gate
    /// (while no answer of it is held back).
    void heal(const std::string& localName) {
        {
            std::lock_guard lock(mutex_);
            const std::string path = "/apps/oxyra/" + localName;
            failures_.erase(path);
            diversions_.erase(path);
            gates_.erase(path);
        }
        cv_.notify_all();
    }
    /// Lets everything go, now and from now on.
    void release() {
        {
            std::lock_guard lock(mutex_);
            held_ = false;
            released_ = true;
        }
        cv_.notify_all();
    }
    /// The paths asked for so far, in the order they came.
    [[nodiscard]] std::vector<std::string> requested() const {
        std::lock_guard lock(mutex_);
        return requested_;
    }
    /// Answers being held back right now.
    [[nodiscard]] int waiting() const {
        std::lock_guard lock(mutex_);
        return waiting_;
    }

private:
    void answer(const httplib::Request& req, httplib::Response& res) {
        std::unique_lock lock(mutex_);
        requested_.push_back(req.path);
        ++waiting_;
        const auto gate = gates_.find(req.path);
        cv_.wait(lock, [&] {
            if (released_) return true;
            if (gate != gates_.end()) return gate->second > 0;
            return !held_ || permits_ > 0;
        });
        if (!released_) {
            if (gate != gates_.end())
                --gate->second;
            else if (held_)
                --permits_;
        }
        --waiting_;
        if (auto f = failures_.find(req.path); f != failures_.end()) {
            res.status = f->second;
            res.set_content("<html><body>error " + std::to_string(f->second) + "</body></html>", "text/html");
            return;
        }
        if (diversions_.contains(req.path)) {
            res.set_redirect(kLoginPage);
            return;
        }
        if (req.path == kLoginPage) {
            res.set_content(
                "<!DOCTYPE html><html><body><form>Log in to the guest network</form></body></html>",
                "text/html");
            return;
        }
        lock.unlock();
        const auto body = files::readWhole(root_ / req.path.substr(1));
        if (!body || req.path.find("..") != std::string::npos) {
            res.status = 404;
            res.set_content("<html><body>not found</body></html>", "text/html");
            return;
        }
        res.set_content(*body, "image/png");
    }

    std::filesystem::path root_;
    httplib::Server server_;
    int listenFd_ = -1, port_ = -1;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    bool held_ = false, released_ = false;
    int waiting_ = 0, permits_ = 0;
    std::map<std::string, int> gates_;
    std::map<std::string, int> failures_;
    std::set<std::string> diversions_;
    static constexpr const char* kLoginPage = "/portal/login";
    std::vector<std::string> requested_;
};

}  // namespace oxyra::testing::course
