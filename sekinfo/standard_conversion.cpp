// The conditions under which dsktrans, told the last track, copies every sector of a standard image:
// measured on the images other programs wrote, and held by the tests that run the command.
#include "standard_conversion.hpp"

namespace sekinfo {

StandardConversion standardConversion(const ImageSurvey& survey) {
    if (!survey.diskInfoInFile || survey.disk.tracks == 0 || survey.disk.sides == 0 || survey.disk.sides > 2) {
        return StandardConversion::Unreadable;
    }
    if (survey.blockCount > dsk::kMaxTrackBlocks) return StandardConversion::TooManyBlocks;
    for (std::size_t p = 0; p < survey.surveyedBlocks; ++p) {
        const TrackBlockSurvey& block = survey.blocks[p];
        if (block.tableEntry == 0 || !block.trackInfoInFile || block.plainReading.verdict != dsk::TrackVerdict::Readable ||
            !block.sectorsInFile) {
            return StandardConversion::Unreadable;
        }
    }
    // What dsktrans makes of a track without sectors is not known here.
    for (std::size_t p = 0; p < survey.surveyedBlocks; ++p) {
        if (!hasSectors(survey.blocks[p])) return StandardConversion::NoSectors;
    }
    // libdsk finds no sector on a track whose rate is not single or double density, or whose
    // recording mode is not unknown or MFM; nothing on its command line changes that.
    for (std::size_t p = 0; p < survey.surveyedBlocks; ++p) {
        const dsk::DecodedTrackInfo& track = survey.blocks[p].track;
        if (track.dataRate > 1 || (track.recordingMode != 0 && track.recordingMode != 2)) return StandardConversion::RateOrMode;
    }
    return StandardConversion::Dsktrans;
}

}  // namespace sekinfo
