// A KESTOR call handed over from DOS: the request file's format, its checks and the answer.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace bridge {

// A request the watcher will not carry out; what() is the reason, for its log and the DOS side.
class Refused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Requests are at most this long; a longer file is no request.
inline constexpr std::size_t kMaxRequestBytes = 4096;
// The request's first line.
inline constexpr std::string_view kRequestHeader = "KESTOR 1";
// File name endings in the spool folder: a complete request, one being taken, the answer and the
// answer while it is written.
inline constexpr std::string_view kRequestEnding = ".REQ";
inline constexpr std::string_view kTakenEnding = ".RUN";
inline constexpr std::string_view kAnswerEnding = ".ANS";
inline constexpr std::string_view kAnswerDraftEnding = ".ATM";

struct Request {
  std::string currentFolder;       // DOS, "C:\REPORTS"
  std::vector<std::string> words;  // the command tail's words, code page 866 bytes
};

// The request's bytes: "KESTOR 1", the current drive and folder, the command tail, each line
// ended by CR LF. Raises Refused when they are no request.
Request ParseRequest(std::string_view bytes);

// The command tail's words, as DOS programs split it: at blanks and tabs.
std::vector<std::string> SplitWords(std::string_view tail);

// The answer for the DOS side: kestor is done, or refused with its reason.
std::string DoneAnswer();
std::string RefusedAnswer(std::string_view reason);

// True for a spool folder entry that is a request ("ABCDEFGH.REQ", any letter case).
bool IsRequestName(std::string_view name);
// The request's name without its ending, which its other files share.
std::string RequestStem(std::string_view requestName);

}  // namespace bridge
