#pragma once
// Ending the process once the app is done, without taking it apart first.
//
// Freeing every node, picture, font and table, closing SDL and running the
// libraries' own clean-up took about a twentieth of a headless start-up to
// the first frame; the kernel takes all of it back at once when the process
// ends.
// What has an effect outside the process still runs before: the scenes go
// first (OxyraApp::shutdown), and each saved file is complete on disk when
// files::writeWhole returns (it syncs and renames).

namespace oxyra {

/// Whether the process may end without its destructors. Not under
/// AddressSanitizer, whose leak check runs at exit, and not once a download
/// has started: the downloader's threads close and remove the partial files
/// of downloads still running, or cancelled, when it is destroyed.
bool mayEndWithoutTeardown();

/// Flushes standard output and error and ends the process with `code`, no
/// destructor or exit handler run.
[[noreturn]] void endProcess(int code);

}  // namespace oxyra
