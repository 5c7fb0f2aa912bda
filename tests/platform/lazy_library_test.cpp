// Libraries opened on first use: the first soname that loads, the symbols
// looked up in it, and why nothing was found when nothing was.
#include "platform/system/lazy_library.hpp"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace oxyra {
namespace {

// libm is on every glibc system, under this soname.
constexpr const char* kLibm = "libm.so.6";
constexpr const char* kMissing = "liboxyra-no-such-library.so.9";

TEST(LazyLibrary, OpensTheFirstSonameThatLoadsOnlyWhenASymbolIsAskedFor) {
    LazyLibrary lib{kMissing, kLibm};
    EXPECT_FALSE(lib.loaded());

    auto* cosine = lib.function<double(double)>("cos");
    ASSERT_NE(cosine, nullptr) << lib.error();
    EXPECT_TRUE(lib.loaded());
    EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
    EXPECT_EQ(lib.error(), "");
}

TEST(LazyLibrary, SaysWhyWhenNoSonameLoadsOrASymbolIsMissing) {
    LazyLibrary none{kMissing, "liboxyra-nor-this.so"};
    EXPECT_EQ(none.symbol("cos"), nullptr);
    EXPECT_FALSE(none.loaded());
    EXPECT_NE(none.error().find(kMissing), std::string::npos) << none.error();
    EXPECT_NE(none.error().find("liboxyra-nor-this.so"), std::string::npos) << none.error();

    LazyLibrary libm{kLibm};
    EXPECT_EQ(libm.symbol("oxyra_no_such_function"), nullptr);
    EXPECT_TRUE(libm.loaded());
    EXPECT_NE(libm.error().find("oxyra_no_such_function"), std::string::npos) << libm.error();
    // A later lookup that succeeds still finds its symbol.
    EXPECT_NE(libm.symbol("sin"), nullptr);
}

// The downloader's worker threads call through their library as the event
// thread does: each must see it opened once and whole.
TEST(LazyLibrary, ThreadsAskingAtOnceAllGetTheSymbol) {
    LazyLibrary lib{kMissing, kLibm};
    std::vector<void*> found(8, nullptr);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < found.size(); ++i)
        threads.emplace_back([&lib, &found, i] { found[i] = lib.symbol("cos"); });
    for (auto& t : threads) t.join();
    for (void* f : found) EXPECT_EQ(f, found[0]);
    EXPECT_NE(found[0], nullptr);
}

}  // namespace
}  // namespace oxyra
