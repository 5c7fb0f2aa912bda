/*
 * Maps each kind of download failure to the translation key of a sentence for the user.
 */
#include "appdata/main/course_material/download_message.hpp"

namespace oxyra::appdata::course_material {

std::string failureMessageKey(net::DownloadFailure failure) {
    using F = net::DownloadFailure;
    // There is no default branch, so a compiler that checks enum switches can point out a kind
    // added later. None and Other leave the switch for the general sentence at the end.
    switch (failure) {
        case F::NoConnection:
            return "There is no connection to the server.";
        case F::NoAnswer:
            return "The server did not answer.";
        case F::ServerError:
            return "The server answered with an error.";
        case F::CutOff:
            return "The download was cut off.";
        case F::NotAPicture:
            return net::kNotAPicture;
        case F::None:
        case F::Other:
            break;
    }
    // Nothing the network did: the picture could not be asked for or kept.
    return "There was an issue downloading one or more images";
}

}  // namespace oxyra::appdata::course_material
