// sekinfo on arbitrary bytes as a file, through runSekinfo as main() calls it. It must describe
// every file (status 0, nothing on the error stream), write one valid JSON line for it, and say
// the truth: the status it predicts for sekpeel is the one sekpeel gives, the numeric-order
// sekpeel command it prints gives its predicted status, and a sekpack command it says makes the
// image again does so, byte for byte but for the creator.
//
// Input: the file's bytes.
#include "support/invariant.hpp"
#include "support/fixtures.hpp"
#include "support/program_runs.hpp"
#include "support/scratch_folder.hpp"


#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace fuzzing;

using Json = nlohmann::json;

std::vector<std::string> argumentsOf(const Json& command) {
    std::vector<std::string> words = command.get<std::vector<std::string>>();
    expectTrue(!words.empty(), "a printed command has a program name");
    words.erase(words.begin());
    return words;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> image(data, size);
    const auto file = scratchFolder() / "in.dsk";
    writeBytes(file, image);
    for (const char* name : {"in.raw", "in.new.dsk", "plain.raw"}) std::filesystem::remove(scratchFolder() / name);

    const CapturedRun text = runSekinfoCaptured({file.string()});
    expectEqualStatus("sekinfo describes any file", text.status, 0);
    expectEqualText("nothing on the error stream", text.err, "");
    expectTrue(!text.out.empty() && text.out.back() == '\n', "the text report ends its last line", text.out);

    const CapturedRun json = runSekinfoCaptured({"--json", file.string()});
    expectEqualStatus("sekinfo --json describes any file", json.status, 0);
    expectTrue(std::count(json.out.begin(), json.out.end(), '\n') == 1 && json.out.back() == '\n', "one JSON line", json.out);
    const Json facts = Json::parse(json.out, nullptr, false);
    expectTrue(!facts.is_discarded(), "valid JSON", json.out);
    expectEqualText("the file named", facts.value("file", std::string()), file.string());
    if (facts.contains("directory")) {
        // The keys other programs read, exactly; no more entries in use than the directory holds.
        const Json& directory = facts.at("directory");
        std::vector<std::string> keys;
        for (const auto& item : directory.items()) keys.push_back(item.key());
        // The library keeps an object's keys in order of their names.
        expectTrue(keys == std::vector<std::string>{"deleted", "entries_total", "entries_used", "files", "free_bytes", "problems"},
                   "the directory's keys", directory.dump());
        expectTrue(directory.at("entries_used").get<double>() <= directory.at("entries_total").get<double>(),
                   "entries used of those there are", directory.dump());
    }
    expectEqualBytes("the file is unchanged", readBytes(file), image);

    const Json peel = facts.value("sekpeel", Json::object());
    // A standard image is told of as sekpeel --standard reads it, and only so.
    std::vector<std::string> plainArguments{file.string(), (scratchFolder() / "plain.raw").string()};
    if (peel.contains("plain_command")) {
        plainArguments = argumentsOf(peel.at("plain_command"));
        expectTrue(plainArguments.size() == 3 && plainArguments[0] == "--standard" && facts.value("kind", "") == "standard-dsk",
                   "a plain command only for a standard image, with --standard", json.out);
        plainArguments.back() = (scratchFolder() / "plain.raw").string();
        // Without the option, a standard image whose header is whole is refused as no Extended one.
        expectEqualStatus("without --standard sekpeel refuses a standard image",
                          runSekpeelCaptured({file.string(), (scratchFolder() / "plain.raw").string()}).status,
                          facts.value("disk_info_complete", false) ? 5 : 4);
    }
    const CapturedRun plain = runSekpeelCaptured(plainArguments);
    expectEqualStatus("sekpeel gives the status sekinfo predicts", plain.status, peel.value("status", -1));
    if (plain.status == 0) {
        expectTrue(static_cast<double>(readBytes(scratchFolder() / "plain.raw").size()) == peel.value("raw_size", -1.0),
                   "the RAW image has the size sekinfo predicts");
    }
    if (peel.contains("command")) {
        const CapturedRun listed = runSekpeelCaptured(argumentsOf(peel.at("command")));
        expectEqualStatus("the numeric-order command gives its predicted status", listed.status,
                          peel.value("command_status", -1));
        expectTrue(listed.status == 0, "a list is offered for numeric order only where sekpeel converts with it");
    }
    const Json pack = facts.value("sekpack", Json::object());
    if (pack.value("reproduces", false)) {
        if (!peel.contains("command")) {
            plainArguments.back() = (scratchFolder() / "in.raw").string();
            (void)runSekpeelCaptured(plainArguments);
        }
        const std::vector<std::string> words = argumentsOf(pack.at("command"));
        expectEqualStatus("the sekpack command runs", runSekpackCaptured(words).status, 0);
        const Bytes original(image.begin(), image.end());
        expectEqualBytes("sekpack makes the image again but for the creator",
                         testing_support::withCreatorOf(readBytes(words.back()), original), image);
    }
    return 0;
}
