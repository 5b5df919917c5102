// The request file's format and the answer's.
#include "bridge/request.h"

#include <algorithm>
#include <cctype>

namespace bridge {
namespace {

// The next CR LF-ended line of `rest`, taken off it.
std::string_view TakeLine(std::string_view& rest) {
  const std::size_t end = rest.find("\r\n");
  if (end == std::string_view::npos)
    throw Refused("the request is not complete: a line has no end");
  const std::string_view line = rest.substr(0, end);
  rest.remove_prefix(end + 2);
  return line;
}

bool IsUpperLetter(char c) { return c >= 'A' && c <= 'Z'; }

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

Request ParseRequest(std::string_view bytes) {
  if (bytes.size() > kMaxRequestBytes) {
    throw Refused("the request is longer than " + std::to_string(kMaxRequestBytes) + " bytes");
  }
  // DOS text: no control bytes but the line ends and tabs.
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 && c != '\r' && c != '\n' && c != '\t') {
      throw Refused("the request holds bytes that are no text");
    }
  }
  std::string_view rest = bytes;
  if (TakeLine(rest) != kRequestHeader) throw Refused("the file is not a KESTOR request");
  const std::string_view folder = TakeLine(rest);
  if (folder.size() < 3 || !IsUpperLetter(Upper(folder[0])) || folder[1] != ':' ||
      folder[2] != '\\') {
    throw Refused("the request names no current drive and folder");
  }
  const std::string_view tail = TakeLine(rest);
  if (!rest.empty()) throw Refused("the request has more lines than a request has");
  if (folder.find_first_of("\r\n") != std::string_view::npos ||
      tail.find_first_of("\r\n") != std::string_view::npos) {
    throw Refused("the request's lines are broken");
  }
  Request request;
  request.currentFolder = std::string(folder);
  request.currentFolder[0] = Upper(folder[0]);
  request.words = SplitWords(tail);
  return request;
}

std::vector<std::string> SplitWords(std::string_view tail) {
  std::vector<std::string> words;
  std::size_t at = 0;
  while (at < tail.size()) {
    const std::size_t start = tail.find_first_not_of(" \t", at);
    if (start == std::string_view::npos) break;
    std::size_t end = tail.find_first_of(" \t", start);
    if (end == std::string_view::npos) end = tail.size();
    words.emplace_back(tail.substr(start, end - start));
    at = end;
  }
  return words;
}

std::string DoneAnswer() { return "0\r\n"; }

std::string RefusedAnswer(std::string_view reason) {
  // One line on the DOS screen: no line ends inside, and a length DOS prints at once.
  std::string line(reason.substr(0, 150));
  std::replace_if(
      line.begin(), line.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
  return "2 " + line + "\r\n";
}

bool IsRequestName(std::string_view name) {
  if (name.size() <= kRequestEnding.size()) return false;
  const std::string_view ending = name.substr(name.size() - kRequestEnding.size());
  return std::equal(ending.begin(), ending.end(), kRequestEnding.begin(),
                    [](char a, char b) { return Upper(a) == b; });
}

std::string RequestStem(std::string_view requestName) {
  return std::string(requestName.substr(0, requestName.size() - kRequestEnding.size()));
}

}  // namespace bridge
