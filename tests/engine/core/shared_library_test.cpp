// Libraries opened at first use: a missing library or symbol is a clear
// refusal that stays one, and threads that ask at once share one open.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "engine/core/shared_library.h"

namespace orin {
namespace {

TEST(SharedLibrary, OpensOnFirstUseAndSaysWhatIsMissing) {
    SharedLibrary math("libm.so.6");
    double (*cosine)(double) = nullptr;
    ASSERT_TRUE(math.Bind(cosine, "cos")) << math.error();
    EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);

    int (*nothing)() = nullptr;
    EXPECT_FALSE(math.Bind(nothing, "vela_no_such_function"));
    EXPECT_EQ(nothing, nullptr);
    EXPECT_NE(math.error().find("vela_no_such_function"), std::string::npos) << math.error();

    SharedLibrary missing("libvela-not-installed.so.9");
    EXPECT_FALSE(missing.Open());
    EXPECT_NE(missing.error().find("cannot load libvela-not-installed.so.9"), std::string::npos) << missing.error();
    EXPECT_EQ(missing.Symbol("cos"), nullptr);
    EXPECT_FALSE(missing.Open()) << "a refusal stays one";
}

TEST(SharedLibrary, ThreadsAskingAtOnceShareOneOpen) {
    static SharedLibrary math("libm.so.6");   // outlives the opening thread
    math.OpenInBackground();
    std::atomic<int> found{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([&] {
            if (math.Symbol("sqrt")) ++found;
        });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(found.load(), 8);
}

}  // namespace
}  // namespace orin
