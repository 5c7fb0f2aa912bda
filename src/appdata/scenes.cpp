// Every scene of the app, by identifier.
#include "app/oxyra_app.hpp"

namespace oxyra {

void registerScenes(appdata::AppContext& ctx) {
    (void)ctx;
}

}  // namespace oxyra
