// EXPECT_THROW_MSG: a statement raises the given exception class with exactly the given message.
#pragma once

#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <string>
#include <typeinfo>

namespace kestor::test {

// Success when `statement` raises an E whose message is `message` and which passes `alsoCheck`
// (for instance its error code); otherwise says what happened instead.
template <typename E, typename Statement>
::testing::AssertionResult ThrowsWithMessage(Statement&& statement, const std::string& message,
                                             const std::function<bool(const E&)>& alsoCheck = {}) {
  try {
    statement();
  } catch (const E& error) {
    if (error.what() != message) {
      return ::testing::AssertionFailure()
             << "raised \"" << error.what() << "\" instead of \"" << message << "\"";
    }
    if (alsoCheck && !alsoCheck(error)) {
      return ::testing::AssertionFailure() << "raised \"" << message << "\" failing its check";
    }
    return ::testing::AssertionSuccess();
  } catch (const std::exception& other) {
    return ::testing::AssertionFailure()
           << "raised another class (" << typeid(other).name() << "): \"" << other.what() << "\"";
  } catch (...) {
    return ::testing::AssertionFailure() << "raised something that is no std::exception";
  }
  return ::testing::AssertionFailure() << "raised nothing, expected \"" << message << "\"";
}

}  // namespace kestor::test

// The statement runs once, inside a lambda capturing by reference.
#define EXPECT_THROW_MSG(statement, exception_class, message) \
  EXPECT_TRUE(::kestor::test::ThrowsWithMessage<exception_class>([&] { statement; }, (message)))
#define EXPECT_THROW_MSG_AND(statement, exception_class, message, check) \
  EXPECT_TRUE(                                                           \
      ::kestor::test::ThrowsWithMessage<exception_class>([&] { statement; }, (message), (check)))
