// The target's fate, and the line a signal that ends the run writes about it.
#include "target_fate.hpp"

#include "platform_file.hpp"

namespace io {
namespace {

TargetNews news;
FateSentence sentenceOf;

void prepareLine() {
    std::string line = sentenceOf ? sentenceOf(news.fate, news.keptIn) : std::string();
    if (!line.empty()) line.push_back('\n');
    platform::setInterruptionLine(line);
}

}  // namespace

void sayFateWhenInterrupted(FateSentence sentence) {
    sentenceOf = std::move(sentence);
    news = {};
    prepareLine();
    platform::endRunsWithTheLine();
}

const TargetNews& targetNews() { return news; }

void setTargetFate(TargetFate fate, std::string keptIn) {
    news = {fate, std::move(keptIn)};
    prepareLine();
}

}  // namespace io
