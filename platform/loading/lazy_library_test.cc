#include "platform/loading/lazy_library.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace zandrel {
namespace {

// Another exception type would escape and fail the test, while a call that does not throw yields a
// marker that matches none of the expected messages.
std::string errorOf(auto call) {
  try {
    call();
  } catch (const std::runtime_error& error) {
    return error.what();
  }
  return "(no error)";
}

TEST(LazyLibrary, OpensOnFirstFunctionAndFindsIt) {
  // The C library is always there; its strlen stands in for any function.
  LazyLibrary library("The C library", "libc.so.6");
  EXPECT_FALSE(library.loaded());
  auto length = library.function<decltype(&std::strlen)>("strlen");
  EXPECT_TRUE(library.loaded());
  EXPECT_EQ(length("four"), 4u);
}

TEST(LazyLibrary, SaysWhichLibraryIsMissingAndWhy) {
  LazyLibrary missing("The pixel library", "libzandrel-not-there.so.9");
  std::string error = errorOf([&] { missing.function<void (*)()>("anything"); });
  EXPECT_NE(error.find("The pixel library could not be loaded: "), std::string::npos) << error;
  EXPECT_NE(error.find("libzandrel-not-there.so.9"), std::string::npos) << error;
  EXPECT_FALSE(missing.loaded());

  LazyLibrary libc("The C library", "libc.so.6");
  error = errorOf([&] { libc.function<void (*)()>("zandrel_no_such_function"); });
  EXPECT_NE(error.find("The C library (libc.so.6) has no zandrel_no_such_function"), std::string::npos) << error;
}

TEST(LazyLibrary, ThreadsShareOneLoad) {
  LazyLibrary library("The C library", "libc.so.6");
  std::vector<std::thread> threads;
  std::vector<void*> found(8);
  for (size_t i = 0; i < found.size(); ++i)
    threads.emplace_back([&, i] { found[i] = reinterpret_cast<void*>(library.function<decltype(&std::strlen)>("strlen")); });
  for (auto& thread : threads) thread.join();
  for (void* each : found) EXPECT_EQ(each, found[0]);
}

}  // namespace
}  // namespace zandrel
