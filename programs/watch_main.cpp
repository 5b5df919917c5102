// kestor-watch's entry: carries out the KESTOR requests that DOS programs leave in a spool folder.
#include <cerrno>
#include <chrono>
#include <cstring>
#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/dos_path.h"
#include "bridge/request.h"
#include "platform/posix/spool_watch.h"

namespace {

constexpr std::string_view kUsage =
    "Usage: kestor-watch SPOOL LETTER=FOLDER...\n"
    "Runs kestor for each KESTOR call that the DOS program KESTOR.COM leaves in the folder SPOOL.\n"
    "Each LETTER=FOLDER names the host folder that DOS sees as that drive (C=/home/user/dos).\n";

struct Watcher {
  std::string spool;
  bridge::DriveTable drives;
  bridge::HostFolders host{platform::ListFolder, platform::ResolvePath};
  std::string kestor = platform::OwnFolder() + "/kestor";

  std::string InSpool(std::string_view name) const { return spool + "/" + std::string(name); }

  void Log(std::string_view request, std::string_view line) const {
    std::cerr << "kestor-watch: " << request << ": " << line << std::endl;
  }

  void Answer(const std::string& stem, const std::string& answer) const {
    const std::string path = InSpool(stem + std::string(bridge::kAnswerEnding));
    if (!platform::WriteThenRename(InSpool(stem + std::string(bridge::kAnswerDraftEnding)), path,
                                   answer)) {
      Log(stem, std::string("the answer cannot be written: ") + std::strerror(errno));
    }
  }

  // The words of a request as the log shows them.
  static std::string Shown(const std::vector<std::string>& words) {
    std::string shown;
    for (const std::string& word : words) shown += " " + word;
    return shown;
  }

  // Carries out one request, once: whoever renames it first has it.
  void Take(const std::string& name) const {
    const std::string stem = bridge::RequestStem(name);
    const std::string taken = InSpool(stem + std::string(bridge::kTakenEnding));
    if (!platform::RenameEntry(InSpool(name), taken)) {
      // Withdrawn by the DOS side, or already carried out.
      if (errno != ENOENT) Log(name, std::string("cannot be taken: ") + std::strerror(errno));
      return;
    }
    try {
      const platform::SmallFile file = platform::ReadSmallFile(taken, bridge::kMaxRequestBytes);
      switch (file.kind) {
        case platform::SmallFile::Kind::kNotRegular:
          throw bridge::Refused("the request is not a regular file");
        case platform::SmallFile::Kind::kTooLong:
          throw bridge::Refused("the request is longer than " +
                                std::to_string(bridge::kMaxRequestBytes) + " bytes");
        case platform::SmallFile::Kind::kUnreadable:
          throw bridge::Refused("the request cannot be read: " + file.reason);
        case platform::SmallFile::Kind::kRead:
          break;
      }
      const bridge::Request request = bridge::ParseRequest(file.bytes);
      const bridge::KestorCall call = bridge::KestorCallOf(drives, request, host);
      if (!host.resolve(call.folder)) {
        throw bridge::Refused("the current folder " + request.currentFolder +
                              " is missing on the host: " + call.folder);
      }
      Log(name, request.currentFolder + ">KESTOR" + Shown(request.words) + " ->" +
                    Shown(call.words) + " in " + call.folder);
      const platform::DoneResult done = platform::RunUntilDone(kestor, call.words, call.folder);
      if (!done.started) throw bridge::Refused("kestor cannot be started: " + done.reason);
      Log(name, done.exited ? "kestor exited with code " + std::to_string(done.status)
                            : std::string("kestor handed over to its dialog"));
      Answer(stem, bridge::DoneAnswer());
    } catch (const bridge::Refused& refusal) {
      Log(name, std::string("refused: ") + refusal.what());
      Answer(stem, bridge::RefusedAnswer(refusal.what()));
    }
    platform::RemoveEntry(taken);
  }

  void TakeAllWaiting() const {
    for (const std::string& name : platform::ListFolderByAge(spool)) {
      if (bridge::IsRequestName(name)) Take(name);
    }
  }

  [[noreturn]] void Run() const {
    platform::FolderWatch watch(spool);
    // Requests left from before: the watch is in place, so none can slip between.
    TakeAllWaiting();
    for (;;) {
      const platform::FolderWatch::Events events = watch.Wait(std::chrono::seconds(1));
      platform::CollectEndedPrograms();
      if (events.remade) TakeAllWaiting();
      for (const std::string& name : events.names) {
        if (bridge::IsRequestName(name)) Take(name);
      }
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> words(argv + 1, argv + argc);
  if (words.size() == 1 && (words[0] == "--help" || words[0] == "-h")) {
    std::cout << kUsage;
    return 0;
  }
  if (words.empty() || words[0].empty() || words[0][0] == '-') {
    std::cerr << kUsage;
    return 2;
  }
  Watcher watcher;
  watcher.spool = std::string(words[0]);
  try {
    for (std::size_t i = 1; i < words.size(); ++i) bridge::AddDrive(watcher.drives, words[i]);
    if (!platform::ResolvePath(watcher.spool)) {
      std::cerr << "kestor-watch: the spool folder is missing: " << watcher.spool << std::endl;
      return 1;
    }
    std::cerr << "kestor-watch: watching " << watcher.spool << std::endl;
    watcher.Run();
  } catch (const std::exception& e) {
    std::cerr << "kestor-watch: " << e.what() << std::endl;
    return 1;
  }
}
