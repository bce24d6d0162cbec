// sekinfo through the built program: its command line, and its text and JSON reports, byte for
// byte, on small images built in code.
#include "support/fixtures.hpp"
#include "support/program_runner.hpp"

#include "dsk/disk_formats.hpp"
#include "dsk/disk_info.hpp"
#include "sekinfo/describe.hpp"
#include "sekinfo/disk_formats.hpp"
#include "sekinfo/file_names.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <zlib.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace testing_support;

// Runs the built sekinfo from folder, so the relative file names the tests pass resolve to files
// written there. The program path comes first, then the arguments in the order given.
RunResult runSekinfo(const std::vector<std::string>& arguments, const std::filesystem::path& folder) {
    std::vector<std::string> command{builtProgramPath("SEKINFO")};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return runTool(command, folder);
}

// One golden image. name pairs it with the kExpected entry at the same index, file is the name it
// is written under (and the name the reports print), and image holds its bytes.
struct GoldenCase {
    std::string name;
    std::string file;
    Bytes image;
};

// Builds the golden images in a fixed order that kExpected mirrors entry by entry. The reports are
// compared byte for byte, so any change to a plan here changes the sizes and checksums those
// reports hold.
std::vector<GoldenCase> goldenCases() {
    // Two sides, so track t side h sits at trackBlocks[t * 2 + h]. Rewriting blocks 0 and 1 gives
    // track 0 numeric IDs on both sides, while tracks 1-19 keep 1,3,5,...; the report then shows
    // two runs and offers a numeric-order sekpeel command.
    DskPlan interleaved = numberedImage(20, 2, {1, 3, 5, 7, 9, 2, 4, 6, 8});
    interleaved.trackBlocks[0] = numberedTrack(0, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    interleaved.trackBlocks[1] = numberedTrack(0, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    // Twenty tracks in the header, but only 18 track blocks are kept, so the table below must mark
    // the last two as absent.
    DskPlan unformatted = numberedImage(20, 1, {1, 2, 3, 4, 5});
    unformatted.trackBlocks.resize(18);
    // Table entries count 256-byte units. 11 gives 2816 bytes: a 256-byte Track-Info block plus 5
    // sectors of 512. The file is therefore 256 + 18 * 2816 = 50944 bytes, and the two zero
    // entries make tracks 18-19 unformatted.
    std::vector<std::uint8_t> table(20, 11);
    table[18] = table[19] = 0;
    unformatted.trackSizeTable = table;
    DskPlan misfit = numberedImage(20, 1, {1, 2, 3, 4, 5});
    // One sector of track 7 is stored in 1024 bytes. The track then takes 2816 + 512 = 3328 bytes
    // against the 2816 its size codes give: the misfit and the two weak copies the golden report
    // names.
    misfit.trackBlocks[7].sectors[1].data.resize(1024, 0xAA);
    // A standard image as sekpack --standard writes one: no data lengths in the entries.
    DskPlan standardPlan = numberedImage(40, 1, {0xC1, 0xC6, 0xC2, 0xC7, 0xC3, 0xC8, 0xC4, 0xC9, 0xC5});
    // Clearing every entry's data length leaves a plan with no per-sector lengths, the form the
    // comment above gives for sekpack --standard output.
    for (TrackPlan& track : standardPlan.trackBlocks) {
        for (SectorPlan& sector : track.sectors) sector.dataLength = 0;
    }
    const Bytes standard = standardDskImage(standardPlan);
    // Each kind of loss gets its own track here, so each appears in its own place in the golden
    // report. Track 0 has a weak sector with status bits, tracks 3-5 a different geometry, tracks
    // 3-4 deleted data, track 9 a wrong C, and track 12 a size code of 0.
    DskPlan losses = numberedImage(20, 1, {0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49});
    losses.trackBlocks[0].sectors[7].data.resize(1536, 0xAA);  // three copies of a weak sector
    // With both status bytes at 0x20, the golden report lists this sector as a data CRC error as
    // well as weak copies.
    losses.trackBlocks[0].sectors[7].status1 = 0x20;
    losses.trackBlocks[0].sectors[7].status2 = 0x20;
    // The golden report shows these three tracks as 5 sectors of 1024 bytes with IDs 01-05. That
    // breaks both the geometry and the sector numbering of track 0.
    for (int t = 3; t <= 5; ++t) losses.trackBlocks[t] = uniformTrack(t, 0, 5, 3);
    for (int t = 3; t <= 4; ++t) {
        // ST2 0x40 on all five sectors of tracks 3 and 4 gives the ten "deleted data" losses.
        // Track 5 keeps clear status bytes, so the status-bytes reason names tracks 3-4 while the
        // geometry reasons name 3-5.
        for (SectorPlan& sector : losses.trackBlocks[t].sectors) sector.status2 = 0x40;
    }
    // 0x29 is 41, which the report gives as C 41 on track 9's first entry.
    losses.trackBlocks[9].sectors[0].idTrack = 0x29;
    // All nine entries of track 12 are then reported as size-code-differs, yet the sectors still
    // read as 512 bytes by their entries.
    losses.trackBlocks[12].sizeCode = 0;  // the entries keep theirs
    // Each track block is 256 + 9 * 512 = 4864 = 19 * 256 bytes, so this image is 256 + 20 * 4864
    // = 97536 bytes.
    Bytes dataRate = dskImage(numberedImage(20, 1, {0xC1, 0xC6, 0xC2, 0xC7, 0xC3, 0xC8, 0xC4, 0xC9, 0xC5}));
    // 256 + p * 19 * 256 is where track block p begins, and 0x12 within it is the byte the report
    // calls the data rate. Setting it on all 20 tracks and appending three 0x1A bytes gives 97539
    // bytes against the table's 97536: a disk sekpack makes the same but for these bytes.
    for (std::size_t p = 0; p < 20; ++p) dataRate[256 + p * 19 * 256 + 0x12] = 1;
    dataRate.insert(dataRate.end(), 3, 0x1A);
    // The order matters: kExpected lists the same names in this order, and later tests take
    // kExpected.back() as the RawOdd report.
    return {
        {"Regular", "plain.dsk", dskImage(numberedImage(40, 2, {1, 2, 3, 4, 5, 6, 7, 8, 9}))},
        {"Interleaved", "skew.dsk", dskImage(interleaved)},
        {"CpcData", "cpc.dsk", dskImage(numberedImage(40, 1, {0xC1, 0xC6, 0xC2, 0xC7, 0xC3, 0xC8, 0xC4, 0xC9, 0xC5}))},
        {"Unformatted", "part.dsk", dskImage(unformatted)},
        {"Misfit", "weak.dsk", dskImage(misfit)},
        {"Losses", "lost.dsk", dskImage(losses)},
        {"SameDisk", "rate.dsk", dataRate},
        {"Standard", "old.dsk", standard},
        {"Raw720K", "disk.img", Bytes(737280, 0xE5)},
        // Between formats: the nearest smaller and the nearest larger, neither with a command.
        {"RawBetween", "mid.raw", Bytes(170000, 0)},
        {"RawOdd", "odd.raw", Bytes(1000, 0)},
    };
}

// The expected reports for one golden case, matched by name and index. text is sekinfo's default
// output and json its --json output, each ending in a newline.
struct Expected {
    std::string name;
    std::string text;
    std::string json;  // empty: only checked to be JSON
};

// Reports in goldenCases' order; each JSON report is one line. Raw720K has an empty json, so its
// JSON is only checked to parse.
const std::vector<Expected> kExpected = {
        {"Regular", R"golden(plain.dsk: Extended DSK image, creator "test builder"
  40 tracks, 2 sides: 80 track blocks
  389376 bytes, the size its track size table gives
  tracks 0-39, sides 0-1: 9 sectors of 512 bytes, IDs 01 02 03 04 05 06 07 08 09 (hex), GAP 3 4E, filler E5
  a RAW image keeps every sector's data: it loses nothing but the headers (Disk-Info and Track-Info blocks)
  sekpeel: status 0, "Conversion finished.", a RAW image of 368640 bytes
  sekpack makes this image again, but for the creator, from that RAW image:
    sekpack -t40 -s9 -l2 plain.raw plain.new.dsk
  checksums: file CRC32 9a67f545, SHA-1 99dbf60ac88a98826e1c8b5f23f29e934035bc93; data (the RAW image in numeric sector order) SHA-1 3a9583cfef166b4d5768c1b555bed9f39adbacc6
)golden",
         R"golden({"file":"plain.dsk","kind":"extended-dsk","file_size":389376,"checksums":{"file_crc32":"9a67f545","file_sha1":"99dbf60ac88a98826e1c8b5f23f29e934035bc93","data_sha1":"3a9583cfef166b4d5768c1b555bed9f39adbacc6"},"creator":"test builder","tracks":40,"sides":2,"track_blocks":80,"table_size":389376,"disk_info_complete":true,"runs":[{"tracks":[0,39],"sides":[0,1],"state":"formatted","size_code":2,"sector_ids":[1,2,3,4,5,6,7,8,9],"sector_sizes":[512,512,512,512,512,512,512,512,512],"gap3":78,"filler":229}],"rules":[],"problems":[],"losses":[],"loses_only_headers":true,"sekpeel":{"status":0,"message":"Conversion finished.","raw_size":368640},"sekpack":{"reproduces":true,"makes":"image","command":["sekpack","-t40","-s9","-l2","plain.raw","plain.new.dsk"]}}
)golden"},
        {"Interleaved", R"golden(skew.dsk: Extended DSK image, creator "test builder"
  20 tracks, 2 sides: 40 track blocks
  194816 bytes, the size its track size table gives
  track 0, sides 0-1: 9 sectors of 512 bytes, IDs 01 02 03 04 05 06 07 08 09 (hex), GAP 3 4E, filler E5
  tracks 1-19, sides 0-1: 9 sectors of 512 bytes, IDs 01 03 05 07 09 02 04 06 08 (hex), GAP 3 4E, filler E5
  a RAW image keeps every sector's data: it loses nothing but the headers (Disk-Info and Track-Info blocks)
  sekpeel: status 0, "Conversion finished.", a RAW image of 184320 bytes
  in numeric sector order: sekpeel -q1,2,3,4,5,6,7,8,9 skew.dsk skew.raw (status 0)
  sekpack makes this image again, but for the creator, from that RAW image:
    sekpack -t20 -s9 -l2 -q1,3,5,7,9,2,4,6,8 -k2 skew.raw skew.new.dsk
  checksums: file CRC32 4a9cb1b7, SHA-1 d689ce33d828f9855ac1a3d5d62106a48e69d8f1; data (the RAW image in numeric sector order) SHA-1 dc6376c9eed4d4f9ac10b057057a5805e2350db6
)golden",
         R"golden({"file":"skew.dsk","kind":"extended-dsk","file_size":194816,"checksums":{"file_crc32":"4a9cb1b7","file_sha1":"d689ce33d828f9855ac1a3d5d62106a48e69d8f1","data_sha1":"dc6376c9eed4d4f9ac10b057057a5805e2350db6"},"creator":"test builder","tracks":20,"sides":2,"track_blocks":40,"table_size":194816,"disk_info_complete":true,"runs":[{"tracks":[0,0],"sides":[0,1],"state":"formatted","size_code":2,"sector_ids":[1,2,3,4,5,6,7,8,9],"sector_sizes":[512,512,512,512,512,512,512,512,512],"gap3":78,"filler":229},{"tracks":[1,19],"sides":[0,1],"state":"formatted","size_code":2,"sector_ids":[1,3,5,7,9,2,4,6,8],"sector_sizes":[512,512,512,512,512,512,512,512,512],"gap3":78,"filler":229}],"rules":[],"problems":[],"losses":[],"loses_only_headers":true,"sekpeel":{"status":0,"message":"Conversion finished.","raw_size":184320,"command":["sekpeel","-q1,2,3,4,5,6,7,8,9","skew.dsk","skew.raw"],"command_status":0},"sekpack":{"reproduces":true,"makes":"image","command":["sekpack","-t20","-s9","-l2","-q1,3,5,7,9,2,4,6,8","-k2","skew.raw","skew.new.dsk"]}}
)golden"},
        {"CpcData", R"golden(cpc.dsk: Extended DSK image, creator "test builder"
  40 tracks, 1 side: 40 track blocks
  194816 bytes, the size its track size table gives
  tracks 0-39: 9 sectors of 512 bytes, IDs C1 C6 C2 C7 C3 C8 C4 C9 C5 (hex), GAP 3 4E, filler E5
  disk format: Amstrad CPC data format (track 0's sectors are C1-C9)
  no CP/M directory: one entry in use in four or more holds bytes no CP/M writes
  a RAW image keeps every sector's data: it loses nothing but the headers (Disk-Info and Track-Info blocks)
  sekpeel: status 0, "Conversion finished.", a RAW image of 184320 bytes
  in numeric sector order: sekpeel -q1,2,3,4,5,6,7,8,9 cpc.dsk cpc.raw (status 0)
  cpmtools lists the files of the image itself: cpmls -f cpcdata -T edsk cpc.dsk
  sekpack makes this image again, but for the creator, from that RAW image:
    sekpack -o -t40 -s9 -l2 -bC1 -q1,6,2,7,3,8,4,9,5 cpc.raw cpc.new.dsk
  checksums: file CRC32 9a477234, SHA-1 de17d23de6590de817114de7a70cac54fc08786b; data (the RAW image in numeric sector order) SHA-1 defcafdf1fed2026e87177f9452f1e103a38b1af
)golden",
         R"golden({"file":"cpc.dsk","kind":"extended-dsk","file_size":194816,"checksums":{"file_crc32":"9a477234","file_sha1":"de17d23de6590de817114de7a70cac54fc08786b","data_sha1":"defcafdf1fed2026e87177f9452f1e103a38b1af"},"creator":"test builder","tracks":40,"sides":1,"track_blocks":40,"table_size":194816,"disk_info_complete":true,"runs":[{"tracks":[0,39],"sides":[0,0],"state":"formatted","size_code":2,"sector_ids":[193,198,194,199,195,200,196,201,197],"sector_sizes":[512,512,512,512,512,512,512,512,512],"gap3":78,"filler":229}],"rules":[],"problems":[],"disk_format":{"format":"cpc-data","text":"Amstrad CPC data format (track 0's sectors are C1-C9)","cpmtools":"cpcdata","list_command":["cpmls","-f","cpcdata","-T","edsk","cpc.dsk"]},"directory":{"files":[],"deleted":[],"entries_used":64,"entries_total":64,"free_bytes":0,"problems":[{"kind":"not-cpm-directory","text":"no CP/M directory: one entry in use in four or more holds bytes no CP/M writes"}]},"losses":[],"loses_only_headers":true,"sekpeel":{"status":0,"message":"Conversion finished.","raw_size":184320,"command":["sekpeel","-q1,2,3,4,5,6,7,8,9","cpc.dsk","cpc.raw"],"command_status":0},"sekpack":{"reproduces":true,"makes":"image","command":["sekpack","-o","-t40","-s9","-l2","-bC1","-q1,6,2,7,3,8,4,9,5","cpc.raw","cpc.new.dsk"]}}
)golden"},
        {"Unformatted", R"golden(part.dsk: Extended DSK image, creator "test builder"
  20 tracks, 1 side: 20 track blocks
  50944 bytes, the size its track size table gives
  tracks 0-17: 5 sectors of 512 bytes, IDs 01 02 03 04 05 (hex), GAP 3 4E, filler E5
  tracks 18-19: unformatted
  a RAW image keeps every sector's data: it loses nothing but the headers (Disk-Info and Track-Info blocks)
  sekpeel: status 0, "Conversion finished.", a RAW image of 46080 bytes
  sekpack cannot make this image again:
    tracks 18-19: unformatted
  no sekpack command makes the same geometry: only tracks 0-17 hold sectors, and sekpack makes 20 to 102 tracks per side
  checksums: file CRC32 1a990edf, SHA-1 fc8ef753612fdef2505d7c23ca23b60d07d5b807; data (the RAW image in numeric sector order) SHA-1 690235d1e9b4b525727cc7e5e705715d5e0a304c
)golden",
         R"golden({"file":"part.dsk","kind":"extended-dsk","file_size":50944,"checksums":{"file_crc32":"1a990edf","file_sha1":"fc8ef753612fdef2505d7c23ca23b60d07d5b807","data_sha1":"690235d1e9b4b525727cc7e5e705715d5e0a304c"},"creator":"test builder","tracks":20,"sides":1,"track_blocks":20,"table_size":50944,"disk_info_complete":true,"runs":[{"tracks":[0,17],"sides":[0,0],"state":"formatted","size_code":2,"sector_ids":[1,2,3,4,5],"sector_sizes":[512,512,512,512,512],"gap3":78,"filler":229},{"tracks":[18,19],"sides":[0,0],"state":"unformatted"}],"rules":[],"problems":[],"losses":[],"loses_only_headers":true,"sekpeel":{"status":0,"message":"Conversion finished.","raw_size":46080},"sekpack":{"reproduces":false,"makes":"none","tracks_with_sectors":18,"why_not":[{"reason":"unformatted-tracks","text":"unformatted","places":[{"tracks":[18,19],"side":0}]}]}}
)golden"},
        {"Misfit", R"golden(weak.dsk: Extended DSK image, creator "test builder"
  20 tracks, 1 side: 20 track blocks
  57088 bytes, the size its track size table gives
  tracks 0-6: 5 sectors of 512 bytes, IDs 01 02 03 04 05 (hex), GAP 3 4E, filler E5
  track 7: 5 sectors of 512 bytes stored in 512,1024,512,512,512 bytes, IDs 01 02 03 04 05 (hex), GAP 3 4E, filler E5
  tracks 8-19: 5 sectors of 512 bytes, IDs 01 02 03 04 05 (hex), GAP 3 4E, filler E5
  track 7: its sectors, at the sizes their size codes give, take 2816 bytes, but the track size table gives 3328
  track 7: data lengths that are whole multiples of the sector size: copies of a weak sector, or larger sectors
  a RAW image does not keep:
    track 7: 1 sector stored as 2 copies (weak)
  sekpeel: status 6, "Source file is corrupted: weak.dsk"
  sekpack cannot make this image again:
    sekpeel does not convert it
    track 7: not readable by sekpeel
    track 7: sector count or sizes (as sekpeel reads them: by the track's size code, or by the entries' where it is 0) differ from the first track with sectors
    track 7: data lengths other than the sector size
  no sekpack command makes the same geometry: track 7: not 5 sectors of 512 bytes read by sekpeel at those sizes, as on the first track with sectors
  checksums: file CRC32 c08ce3fd, SHA-1 7a8d603008eec2768c001a35b822a766e3e2301d
)golden",
         R"golden({"file":"weak.dsk","kind":"extended-dsk","file_size":57088,"checksums":{"file_crc32":"c08ce3fd","file_sha1":"7a8d603008eec2768c001a35b822a766e3e2301d"},"creator":"test builder","tracks":20,"sides":1,"track_blocks":20,"table_size":57088,"disk_info_complete":true,"runs":[{"tracks":[0,6],"sides":[0,0],"state":"formatted","size_code":2,"sector_ids":[1,2,3,4,5],"sector_sizes":[512,512,512,512,512],"gap3":78,"filler":229},{"tracks":[7,7],"sides":[0,0],"state":"formatted","size_code":2,"sector_ids":[1,2,3,4,5],"sector_sizes":[512,512,512,512,512],"stored_lengths":[512,1024,512,512,512],"gap3":78,"filler":229},{"tracks":[8,19],"sides":[0,0],"state":"formatted","size_code":2,"sector_ids":[1,2,3,4,5],"sector_sizes":[512,512,512,512,512],"gap3":78,"filler":229}],"rules":[],"problems":[{"tracks":[7,7],"side":0,"problem":"misfit","text":"its sectors, at the sizes their size codes give, take 2816 bytes, but the track size table gives 3328"},{"tracks":[7,7],"side":0,"problem":"weak-sector-copies","text":"data lengths that are whole multiples of the sector size: copies of a weak sector, or larger sectors"}],"losses":[{"track":7,"side":0,"entry":1,"c":7,"h":0,"r":2,"n":2,"st1":0,"st2":0,"size":512,"stored_length":1024,"copies":2,"kinds":["weak-copies"]}],"loses_only_headers":false,"sekpeel":{"status":6,"message":"Source file is corrupted: weak.dsk"},"sekpack":{"reproduces":false,"makes":"none","tracks_with_sectors":20,"geometry_breaks":{"sectors":5,"sector_size":512,"places":[{"tracks":[7,7],"side":0}]},"why_not":[{"reason":"sekpeel-fails","text":"sekpeel does not convert it"},{"reason":"unreadable-tracks","text":"not readable by sekpeel","places":[{"tracks":[7,7],"side":0}]},{"reason":"tracks-differ","text":"sector count or sizes (as sekpeel reads them: by the track's size code, or by the entries' where it is 0) differ from the first track with sectors","places":[{"tracks":[7,7],"side":0}]},{"reason":"data-lengths","text":"data lengths other than the sector size","places":[{"tracks":[7,7],"side":0}]}]}}
)golden"},
        {"Losses", R"golden(lost.dsk: Extended DSK image, creator "test builder"
  20 tracks, 1 side: 20 track blocks
  100096 bytes, the size its track size table gives
  track 0: 9 sectors of 512 bytes stored in 512,512,512,512,512,512,512,1536,512 bytes, IDs 41 42 43 44 45 46 47 48 49 (hex), GAP 3 4E, filler E5
  tracks 1-2: 9 sectors of 512 bytes, IDs 41 42 43 44 45 46 47 48 49 (hex), GAP 3 4E, filler E5
  tracks 3-5: 5 sectors of 1024 bytes, IDs 01 02 03 04 05 (hex), GAP 3 4E, filler E5
  tracks 6-11: 9 sectors of 512 bytes, IDs 41 42 43 44 45 46 47 48 49 (hex), GAP 3 4E, filler E5
  track 12: 9 sectors of 512 bytes (track size code 0), IDs 41 42 43 44 45 46 47 48 49 (hex), GAP 3 4E, filler E5
  tracks 13-19: 9 sectors of 512 bytes, IDs 41 42 43 44 45 46 47 48 49 (hex), GAP 3 4E, filler E5
  track 0: its sectors, at the sizes their size codes give, take 4864 bytes, but the track size table gives 5888
  track 0: data lengths that are whole multiples of the sector size: copies of a weak sector, or larger sectors
  a RAW image does not keep:
    track 0: 1 sector with a data CRC error
    tracks 3-4: 10 sectors with deleted data
    track 0: 1 sector stored as 3 copies (weak)
    track 9: 1 sector whose C differs from the track
    track 12: 9 sectors whose N differs from the track's size code
  sekpeel: status 6, "Source file is corrupted: lost.dsk"
  sekpack cannot make this image again:
    sekpeel does not convert it
    track 0: not readable by sekpeel
    tracks 0, 3-5: sector count or sizes (as sekpeel reads them: by the track's size code, or by the entries' where it is 0) differ from the first track with sectors
    track 12: size codes that are not the track's one code 0 to 3 in every entry
    tracks 3-5: sector numbers that do not run from the first track's lowest number b to b+n-1
    track 9: track or side numbers (C, H) that differ from the track and side
    tracks 0, 3-4: sectors with status bytes (ST1, ST2)
    track 0: data lengths other than the sector size
  no sekpack command makes the same geometry: tracks 0, 3-5: not 9 sectors of 512 bytes read by sekpeel at those sizes, as on the first track with sectors
  checksums: file CRC32 4dd507cd, SHA-1 b3f98966fe0deee615fb63c9b6f650d531b0747b
)golden", R"golden({"file":"lost.dsk","kind":"extended-dsk","file_size":100096,"checksums":{"file_crc32":"4dd507cd","file_sha1":"b3f98966fe0deee615fb63c9b6f650d531b0747b"},"creator":"test builder","tracks":20,"sides":1,"track_blocks":20,"table_size":100096,"disk_info_complete":true,"runs":[{"tracks":[0,0],"sides":[0,0],"state":"formatted","size_code":2,"sector_ids":[65,66,67,68,69,70,71,72,73],"sector_sizes":[512,512,512,512,512,512,512,512,512],"stored_lengths":[512,512,512,512,512,512,512,1536,512],"gap3":78,"filler":229},{"tracks":[1,2],"sides":[0,0],"state":"formatted","size_code":2,"sector_ids":[65,66,67,68,69,70,71,72,73],"sector_sizes":[512,512,512,512,512,512,512,512,512],"gap3":78,"filler":229},{"tracks":[3,5],"sides":[0,0],"state":"formatted","size_code":3,"sector_ids":[1,2,3,4,5],"sector_sizes":[1024,1024,1024,1024,1024],"gap3":78,"filler":229},{"tracks":[6,11],"sides":[0,0],"state":"formatted","size_code":2,"sector_ids":[65,66,67,68,69,70,71,72,73],"sector_sizes":[512,512,512,512,512,512,512,512,512],"gap3":78,"filler":229},{"tracks":[12,12],"sides":[0,0],"state":"formatted","size_code":0,"sector_ids":[65,66,67,68,69,70,71,72,73],"sector_sizes":[512,512,512,512,512,512,512,512,512],"gap3":78,"filler":229},{"tracks":[13,19],"sides":[0,0],"state":"formatted","size_code":2,"sector_ids":[65,66,67,68,69,70,71,72,73],"sector_sizes":[512,512,512,512,512,512,512,512,512],"gap3":78,"filler":229}],"rules":[],"problems":[{"tracks":[0,0],"side":0,"problem":"misfit","text":"its sectors, at the sizes their size codes give, take 4864 bytes, but the track size table gives 5888"},{"tracks":[0,0],"side":0,"problem":"weak-sector-copies","text":"data lengths that are whole multiples of the sector size: copies of a weak sector, or larger sectors"}],"losses":[{"track":0,"side":0,"entry":7,"c":0,"h":0,"r":72,"n":2,"st1":32,"st2":32,"size":512,"stored_length":1536,"copies":3,"kinds":["data-crc-error","weak-copies"]},{"track":3,"side":0,"entry":0,"c":3,"h":0,"r":1,"n":3,"st1":0,"st2":64,"size":1024,"stored_length":1024,"copies":1,"kinds":["deleted-data"]},{"track":3,"side":0,"entry":1,"c":3,"h":0,"r":2,"n":3,"st1":0,"st2":64,"size":1024,"stored_length":1024,"copies":1,"kinds":["deleted-data"]},{"track":3,"side":0,"entry":2,"c":3,"h":0,"r":3,"n":3,"st1":0,"st2":64,"size":1024,"stored_length":1024,"copies":1,"kinds":["deleted-data"]},{"track":3,"side":0,"entry":3,"c":3,"h":0,"r":4,"n":3,"st1":0,"st2":64,"size":1024,"stored_length":1024,"copies":1,"kinds":["deleted-data"]},{"track":3,"side":0,"entry":4,"c":3,"h":0,"r":5,"n":3,"st1":0,"st2":64,"size":1024,"stored_length":1024,"copies":1,"kinds":["deleted-data"]},{"track":4,"side":0,"entry":0,"c":4,"h":0,"r":1,"n":3,"st1":0,"st2":64,"size":1024,"stored_length":1024,"copies":1,"kinds":["deleted-data"]},{"track":4,"side":0,"entry":1,"c":4,"h":0,"r":2,"n":3,"st1":0,"st2":64,"size":1024,"stored_length":1024,"copies":1,"kinds":["deleted-data"]},{"track":4,"side":0,"entry":2,"c":4,"h":0,"r":3,"n":3,"st1":0,"st2":64,"size":1024,"stored_length":1024,"copies":1,"kinds":["deleted-data"]},{"track":4,"side":0,"entry":3,"c":4,"h":0,"r":4,"n":3,"st1":0,"st2":64,"size":1024,"stored_length":1024,"copies":1,"kinds":["deleted-data"]},{"track":4,"side":0,"entry":4,"c":4,"h":0,"r":5,"n":3,"st1":0,"st2":64,"size":1024,"stored_length":1024,"copies":1,"kinds":["deleted-data"]},{"track":9,"side":0,"entry":0,"c":41,"h":0,"r":65,"n":2,"st1":0,"st2":0,"size":512,"stored_length":512,"copies":1,"kinds":["track-id-differs"]},{"track":12,"side":0,"entry":0,"c":12,"h":0,"r":65,"n":2,"st1":0,"st2":0,"size":512,"stored_length":512,"copies":1,"kinds":["size-code-differs"]},{"track":12,"side":0,"entry":1,"c":12,"h":0,"r":66,"n":2,"st1":0,"st2":0,"size":512,"stored_length":512,"copies":1,"kinds":["size-code-differs"]},{"track":12,"side":0,"entry":2,"c":12,"h":0,"r":67,"n":2,"st1":0,"st2":0,"size":512,"stored_length":512,"copies":1,"kinds":["size-code-differs"]},{"track":12,"side":0,"entry":3,"c":12,"h":0,"r":68,"n":2,"st1":0,"st2":0,"size":512,"stored_length":512,"copies":1,"kinds":["size-code-differs"]},{"track":12,"side":0,"entry":4,"c":12,"h":0,"r":69,"n":2,"st1":0,"st2":0,"size":512,"stored_length":512,"copies":1,"kinds":["size-code-differs"]},{"track":12,"side":0,"entry":5,"c":12,"h":0,"r":70,"n":2,"st1":0,"st2":0,"size":512,"stored_length":512,"copies":1,"kinds":["size-code-differs"]},{"track":12,"side":0,"entry":6,"c":12,"h":0,"r":71,"n":2,"st1":0,"st2":0,"size":512,"stored_length":512,"copies":1,"kinds":["size-code-differs"]},{"track":12,"side":0,"entry":7,"c":12,"h":0,"r":72,"n":2,"st1":0,"st2":0,"size":512,"stored_length":512,"copies":1,"kinds":["size-code-differs"]},{"track":12,"side":0,"entry":8,"c":12,"h":0,"r":73,"n":2,"st1":0,"st2":0,"size":512,"stored_length":512,"copies":1,"kinds":["size-code-differs"]}],"loses_only_headers":false,"sekpeel":{"status":6,"message":"Source file is corrupted: lost.dsk"},"sekpack":{"reproduces":false,"makes":"none","tracks_with_sectors":20,"geometry_breaks":{"sectors":9,"sector_size":512,"places":[{"tracks":[0,0],"side":0},{"tracks":[3,5],"side":0}]},"why_not":[{"reason":"sekpeel-fails","text":"sekpeel does not convert it"},{"reason":"unreadable-tracks","text":"not readable by sekpeel","places":[{"tracks":[0,0],"side":0}]},{"reason":"tracks-differ","text":"sector count or sizes (as sekpeel reads them: by the track's size code, or by the entries' where it is 0) differ from the first track with sectors","places":[{"tracks":[0,0],"side":0},{"tracks":[3,5],"side":0}]},{"reason":"size-codes","text":"size codes that are not the track's one code 0 to 3 in every entry","places":[{"tracks":[12,12],"side":0}]},{"reason":"sector-numbers","text":"sector numbers that do not run from the first track's lowest number b to b+n-1","places":[{"tracks":[3,5],"side":0}]},{"reason":"track-side-ids","text":"track or side numbers (C, H) that differ from the track and side","places":[{"tracks":[9,9],"side":0}]},{"reason":"status-bytes","text":"sectors with status bytes (ST1, ST2)","places":[{"tracks":[0,0],"side":0},{"tracks":[3,4],"side":0}]},{"reason":"data-lengths","text":"data lengths other than the sector size","places":[{"tracks":[0,0],"side":0}]}]}}
)golden"},
        {"SameDisk", R"golden(rate.dsk: Extended DSK image, creator "test builder"
  20 tracks, 1 side: 20 track blocks
  97539 bytes; its track size table gives 97536
  tracks 0-19: 9 sectors of 512 bytes, IDs C1 C6 C2 C7 C3 C8 C4 C9 C5 (hex), GAP 3 4E, filler E5
  disk format: Amstrad CPC data format (track 0's sectors are C1-C9)
  no CP/M directory: one entry in use in four or more holds bytes no CP/M writes
  a RAW image keeps every sector's data: it loses nothing but the headers (Disk-Info and Track-Info blocks)
  sekpeel: status 0, "Conversion finished.", a RAW image of 92160 bytes
  in numeric sector order: sekpeel -q1,2,3,4,5,6,7,8,9 rate.dsk rate.raw (status 0)
  sekpack makes the same disk, but for the creator and the bytes below, from that RAW image:
    sekpack -o -t20 -s9 -l2 -bC1 -q1,6,2,7,3,8,4,9,5 rate.raw rate.new.dsk
  bytes that differ: tracks 0-19: Track-Info bytes 0x12 (data rate)
  bytes that differ: 3 bytes after the last track block
  checksums: file CRC32 ceaa4dc9, SHA-1 58257eec4b3005d39740e86fc374739171772ea5; data (the RAW image in numeric sector order) SHA-1 03c39af94f2b0b620fd9fc0ec8178101c81ddd9a
)golden", R"golden({"file":"rate.dsk","kind":"extended-dsk","file_size":97539,"checksums":{"file_crc32":"ceaa4dc9","file_sha1":"58257eec4b3005d39740e86fc374739171772ea5","data_sha1":"03c39af94f2b0b620fd9fc0ec8178101c81ddd9a"},"creator":"test builder","tracks":20,"sides":1,"track_blocks":20,"table_size":97536,"disk_info_complete":true,"runs":[{"tracks":[0,19],"sides":[0,0],"state":"formatted","size_code":2,"sector_ids":[193,198,194,199,195,200,196,201,197],"sector_sizes":[512,512,512,512,512,512,512,512,512],"gap3":78,"filler":229}],"rules":[],"problems":[],"disk_format":{"format":"cpc-data","text":"Amstrad CPC data format (track 0's sectors are C1-C9)","cpmtools":"cpcdata"},"directory":{"files":[],"deleted":[],"entries_used":64,"entries_total":64,"free_bytes":0,"problems":[{"kind":"not-cpm-directory","text":"no CP/M directory: one entry in use in four or more holds bytes no CP/M writes"}]},"losses":[],"loses_only_headers":true,"sekpeel":{"status":0,"message":"Conversion finished.","raw_size":92160,"command":["sekpeel","-q1,2,3,4,5,6,7,8,9","rate.dsk","rate.raw"],"command_status":0},"sekpack":{"reproduces":false,"makes":"same-disk","command":["sekpack","-o","-t20","-s9","-l2","-bC1","-q1,6,2,7,3,8,4,9,5","rate.raw","rate.new.dsk"],"differing_bytes":[{"where":"track-info","places":[{"tracks":[0,19],"side":0}],"offsets":[18]},{"where":"after-last-track","count":3}]}}
)golden"},
        {"Standard", R"golden(old.dsk: standard DSK image ("MV - CPC"), creator "test builder"
  40 tracks, 1 side: 40 track blocks
  track blocks of 4864 bytes; 194816 bytes, the size its header gives
  tracks 0-39: 9 sectors of 512 bytes, IDs C1 C6 C2 C7 C3 C8 C4 C9 C5 (hex), GAP 3 4E, filler E5
  disk format: Amstrad CPC data format (track 0's sectors are C1-C9)
  no CP/M directory: one entry in use in four or more holds bytes no CP/M writes
  a RAW image keeps every sector's data: it loses nothing but the headers (Disk-Info and Track-Info blocks)
  sekpeel --standard: status 0, "Conversion finished.", a RAW image of 184320 bytes
  in numeric sector order: sekpeel --standard -q1,2,3,4,5,6,7,8,9 old.dsk old.raw (status 0)
  cpmtools lists the files of the image itself: cpmls -f cpcdata -T dsk old.dsk
  sekpack makes this image again, but for the creator, from that RAW image:
    sekpack --standard -o -t40 -s9 -l2 -bC1 -q1,6,2,7,3,8,4,9,5 old.raw old.new.dsk
  checksums: file CRC32 267182d2, SHA-1 be79934ce5e5c1b2331e9393406baa034925da64; data (the RAW image in numeric sector order) SHA-1 defcafdf1fed2026e87177f9452f1e103a38b1af
)golden",
         R"golden({"file":"old.dsk","kind":"standard-dsk","file_size":194816,"checksums":{"file_crc32":"267182d2","file_sha1":"be79934ce5e5c1b2331e9393406baa034925da64","data_sha1":"defcafdf1fed2026e87177f9452f1e103a38b1af"},"creator":"test builder","tracks":40,"sides":1,"track_blocks":40,"track_size":4864,"table_size":194816,"disk_info_complete":true,"runs":[{"tracks":[0,39],"sides":[0,0],"state":"formatted","size_code":2,"sector_ids":[193,198,194,199,195,200,196,201,197],"sector_sizes":[512,512,512,512,512,512,512,512,512],"gap3":78,"filler":229}],"rules":[],"problems":[],"disk_format":{"format":"cpc-data","text":"Amstrad CPC data format (track 0's sectors are C1-C9)","cpmtools":"cpcdata","list_command":["cpmls","-f","cpcdata","-T","dsk","old.dsk"]},"directory":{"files":[],"deleted":[],"entries_used":64,"entries_total":64,"free_bytes":0,"problems":[{"kind":"not-cpm-directory","text":"no CP/M directory: one entry in use in four or more holds bytes no CP/M writes"}]},"losses":[],"loses_only_headers":true,"sekpeel":{"plain_command":["sekpeel","--standard","old.dsk","old.raw"],"status":0,"message":"Conversion finished.","raw_size":184320,"command":["sekpeel","--standard","-q1,2,3,4,5,6,7,8,9","old.dsk","old.raw"],"command_status":0},"sekpack":{"reproduces":true,"makes":"image","command":["sekpack","--standard","-o","-t40","-s9","-l2","-bC1","-q1,6,2,7,3,8,4,9,5","old.raw","old.new.dsk"]}}
)golden"},
        {"Raw720K", R"golden(disk.img: RAW image of 737280 bytes
  common disk formats of this size, each with the command that makes it:
    3.5″ 720K (IBM PC; Amstrad PCW 720K), libdsk pcw720 (737280 bytes): sekpack --format=pcw720 disk.img disk.dsk
    3.5″ 720K in libdsk's CP/M-86 144FEAT order (IBM PC), libdsk ibm720 (737280 bytes): sekpack --format=ibm720 disk.img disk.dsk
  other geometries sekpack accepts of this size: 35
  checksums: file CRC32 63843624, SHA-1 4133af0a0663681c05fa4df42705ab0d0e7b6a54; data (the RAW image in numeric sector order) SHA-1 4133af0a0663681c05fa4df42705ab0d0e7b6a54
)golden",
         ""},
        {"RawBetween", R"golden(mid.raw: RAW image of 170000 bytes
  no common disk format has this size; the nearest:
    5.25″ 160K, one side (IBM PC, DOS 1.0), libdsk ibm160 (163840 bytes): the file has 6160 bytes more than it
    3″ 180K, one side (Amstrad PCW, Spectrum +3), libdsk pcw180 (184320 bytes): the file is 14320 bytes short of it
    3″ 180K, system format (Amstrad CPC), libdsk cpcsys (184320 bytes): the file is 14320 bytes short of it
    3″ 180K, data format (Amstrad CPC), libdsk cpcdata (184320 bytes): the file is 14320 bytes short of it
  no geometry that sekpack accepts gives this size
  checksums: file CRC32 885b587c, SHA-1 15a9b6c6b53f4255da10350291e356bf9c8e6198; data (the RAW image in numeric sector order) SHA-1 15a9b6c6b53f4255da10350291e356bf9c8e6198
)golden",
         R"golden({"file":"mid.raw","kind":"raw","file_size":170000,"checksums":{"file_crc32":"885b587c","file_sha1":"15a9b6c6b53f4255da10350291e356bf9c8e6198","data_sha1":"15a9b6c6b53f4255da10350291e356bf9c8e6198"},"sekpeel":{"status":5,"message":"Source file is corrupted: mid.raw"},"geometries":[],"nearest":[{"tracks":40,"sides":1,"sectors":8,"sector_size":512,"name":"5.25″ 160K, one side (IBM PC, DOS 1.0)","libdsk":"ibm160","raw_size":163840,"bytes_over":6160},{"tracks":40,"sides":1,"sectors":9,"sector_size":512,"name":"3″ 180K, one side (Amstrad PCW, Spectrum +3)","libdsk":"pcw180","raw_size":184320,"bytes_short":14320},{"tracks":40,"sides":1,"sectors":9,"sector_size":512,"name":"3″ 180K, system format (Amstrad CPC)","libdsk":"cpcsys","raw_size":184320,"bytes_short":14320},{"tracks":40,"sides":1,"sectors":9,"sector_size":512,"name":"3″ 180K, data format (Amstrad CPC)","libdsk":"cpcdata","raw_size":184320,"bytes_short":14320}]}
)golden"},
        {"RawOdd", R"golden(odd.raw: RAW image of 1000 bytes
  shorter than every common disk format; each holds it with the bytes it lacks written as the filler byte:
    5.25″ 160K, one side (IBM PC, DOS 1.0), libdsk ibm160 (163840 bytes): sekpack --format=ibm160 odd.raw odd.dsk
    5.25″ 320K (IBM PC, DOS 1.1), libdsk ibm320 (327680 bytes): sekpack --format=ibm320 odd.raw odd.dsk
    5.25″ 360K (IBM PC), libdsk ibm360 (368640 bytes): sekpack --format=ibm360 odd.raw odd.dsk
    3.5″ 720K (IBM PC; Amstrad PCW 720K), libdsk pcw720 (737280 bytes): sekpack --format=pcw720 odd.raw odd.dsk
    3.5″ 720K in libdsk's CP/M-86 144FEAT order (IBM PC), libdsk ibm720 (737280 bytes): sekpack --format=ibm720 odd.raw odd.dsk
    5.25″ 1.2M in libdsk's CP/M-86 144FEAT order (IBM PC AT), libdsk ibm1200 (1228800 bytes): sekpack --format=ibm1200 odd.raw odd.dsk
    3.5″ 1.44M (IBM PC; Amstrad PcW16), libdsk pcw1440 (1474560 bytes): sekpack --format=pcw1440 odd.raw odd.dsk
    3″ 180K, one side (Amstrad PCW, Spectrum +3), libdsk pcw180 (184320 bytes): sekpack --format=pcw180 odd.raw odd.dsk
    3″ 180K, system format (Amstrad CPC), libdsk cpcsys (184320 bytes): sekpack --format=cpcsys odd.raw odd.dsk
    3″ 180K, data format (Amstrad CPC), libdsk cpcdata (184320 bytes): sekpack --format=cpcdata odd.raw odd.dsk
    640K TR-DOS (ZX Spectrum with Beta Disk), libdsk trdos640 (655360 bytes): sekpack --format=trdos640 odd.raw odd.dsk
    800K (MGT +D and DISCiPLE, SAM Coupé), libdsk mgt800 (819200 bytes): sekpack --format=mgt800 odd.raw odd.dsk
    640K ADFS L (Acorn), libdsk acorn640 (655360 bytes): sekpack --format=acorn640 odd.raw odd.dsk
    800K ADFS D/E (Acorn Archimedes), libdsk acorn800 (819200 bytes): sekpack --format=acorn800 odd.raw odd.dsk
    200K DFS, one side, FM (BBC Micro), libdsk bbc200 (204800 bytes): sekpack --format=bbc200 odd.raw odd.dsk
  no geometry that sekpack accepts gives this size
  checksums: file CRC32 060b1780, SHA-1 c577f7a37657053275f3e3ecc06ec22e6b909366; data (the RAW image in numeric sector order) SHA-1 c577f7a37657053275f3e3ecc06ec22e6b909366
)golden",
         R"golden({"file":"odd.raw","kind":"raw","file_size":1000,"checksums":{"file_crc32":"060b1780","file_sha1":"c577f7a37657053275f3e3ecc06ec22e6b909366","data_sha1":"c577f7a37657053275f3e3ecc06ec22e6b909366"},"sekpeel":{"status":5,"message":"Source file is corrupted: odd.raw"},"geometries":[],"padded":[{"tracks":40,"sides":1,"sectors":8,"sector_size":512,"name":"5.25″ 160K, one side (IBM PC, DOS 1.0)","libdsk":"ibm160","raw_size":163840,"bytes_short":162840,"command":["sekpack","--format=ibm160","odd.raw","odd.dsk"]},{"tracks":40,"sides":2,"sectors":8,"sector_size":512,"name":"5.25″ 320K (IBM PC, DOS 1.1)","libdsk":"ibm320","raw_size":327680,"bytes_short":326680,"command":["sekpack","--format=ibm320","odd.raw","odd.dsk"]},{"tracks":40,"sides":2,"sectors":9,"sector_size":512,"name":"5.25″ 360K (IBM PC)","libdsk":"ibm360","raw_size":368640,"bytes_short":367640,"command":["sekpack","--format=ibm360","odd.raw","odd.dsk"]},{"tracks":80,"sides":2,"sectors":9,"sector_size":512,"name":"3.5″ 720K (IBM PC; Amstrad PCW 720K)","libdsk":"pcw720","raw_size":737280,"bytes_short":736280,"command":["sekpack","--format=pcw720","odd.raw","odd.dsk"]},{"tracks":80,"sides":2,"sectors":9,"sector_size":512,"name":"3.5″ 720K in libdsk's CP/M-86 144FEAT order (IBM PC)","libdsk":"ibm720","raw_size":737280,"bytes_short":736280,"command":["sekpack","--format=ibm720","odd.raw","odd.dsk"]},{"tracks":80,"sides":2,"sectors":15,"sector_size":512,"name":"5.25″ 1.2M in libdsk's CP/M-86 144FEAT order (IBM PC AT)","libdsk":"ibm1200","raw_size":1228800,"bytes_short":1227800,"command":["sekpack","--format=ibm1200","odd.raw","odd.dsk"]},{"tracks":80,"sides":2,"sectors":18,"sector_size":512,"name":"3.5″ 1.44M (IBM PC; Amstrad PcW16)","libdsk":"pcw1440","raw_size":1474560,"bytes_short":1473560,"command":["sekpack","--format=pcw1440","odd.raw","odd.dsk"]},{"tracks":40,"sides":1,"sectors":9,"sector_size":512,"name":"3″ 180K, one side (Amstrad PCW, Spectrum +3)","libdsk":"pcw180","raw_size":184320,"bytes_short":183320,"command":["sekpack","--format=pcw180","odd.raw","odd.dsk"]},{"tracks":40,"sides":1,"sectors":9,"sector_size":512,"name":"3″ 180K, system format (Amstrad CPC)","libdsk":"cpcsys","raw_size":184320,"bytes_short":183320,"command":["sekpack","--format=cpcsys","odd.raw","odd.dsk"]},{"tracks":40,"sides":1,"sectors":9,"sector_size":512,"name":"3″ 180K, data format (Amstrad CPC)","libdsk":"cpcdata","raw_size":184320,"bytes_short":183320,"command":["sekpack","--format=cpcdata","odd.raw","odd.dsk"]},{"tracks":80,"sides":2,"sectors":16,"sector_size":256,"name":"640K TR-DOS (ZX Spectrum with Beta Disk)","libdsk":"trdos640","raw_size":655360,"bytes_short":654360,"command":["sekpack","--format=trdos640","odd.raw","odd.dsk"]},{"tracks":80,"sides":2,"sectors":10,"sector_size":512,"name":"800K (MGT +D and DISCiPLE, SAM Coupé)","libdsk":"mgt800","raw_size":819200,"bytes_short":818200,"command":["sekpack","--format=mgt800","odd.raw","odd.dsk"]},{"tracks":80,"sides":2,"sectors":16,"sector_size":256,"name":"640K ADFS L (Acorn)","libdsk":"acorn640","raw_size":655360,"bytes_short":654360,"command":["sekpack","--format=acorn640","odd.raw","odd.dsk"]},{"tracks":80,"sides":2,"sectors":5,"sector_size":1024,"name":"800K ADFS D/E (Acorn Archimedes)","libdsk":"acorn800","raw_size":819200,"bytes_short":818200,"command":["sekpack","--format=acorn800","odd.raw","odd.dsk"]},{"tracks":80,"sides":1,"sectors":10,"sector_size":256,"name":"200K DFS, one side, FM (BBC Micro)","libdsk":"bbc200","raw_size":204800,"bytes_short":203800,"command":["sekpack","--format=bbc200","odd.raw","odd.dsk"]}]}
)golden"},
};

// For each golden case, writes the image alone in a fresh folder and runs sekinfo plain and with
// --json. Each run must give status 0, an empty error stream and the stored report.
TEST(SekinfoGolden, TextAndJsonReports) {
    // The cases are built anew for each test, so no test sees another's plans.
    const std::vector<GoldenCase> cases = goldenCases();
    // The two tables must pair one to one. ASSERT stops here rather than letting the loop index
    // past the end of kExpected.
    ASSERT_EQ(cases.size(), kExpected.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const GoldenCase& c = cases[i];
        SCOPED_TRACE(c.name);
        // The pairing is checked by name, so reordering one table without the other fails here
        // instead of comparing unrelated reports.
        ASSERT_EQ(c.name, kExpected[i].name);
        TempFolder folder;
        writeFile(folder / c.file, c.image);
        // The text and JSON runs read the same file, so both reports describe identical bytes.
        const RunResult text = runSekinfo({c.file}, folder.path());
        EXPECT_EQ(text.exitStatus, 0);
        EXPECT_EQ(text.out, kExpected[i].text);
        EXPECT_EQ(text.err, "");
        const RunResult json = runSekinfo({"--json", c.file}, folder.path());
        EXPECT_EQ(json.exitStatus, 0);
        // accept only checks that the output parses. It runs even where no exact JSON is stored,
        // as for Raw720K.
        EXPECT_TRUE(nlohmann::json::accept(json.out)) << json.out;
        if (!kExpected[i].json.empty()) {
            EXPECT_EQ(json.out, kExpected[i].json);
        }
        EXPECT_EQ(json.err, "");
    }
}

// Each file of a run is described afresh: nothing of one file's report carries over to the next,
// whatever the kinds of image follow one another (a numeric order offered, then none).
TEST(SekinfoGolden, SeveralFilesInOneRunAreEachDescribedAsAlone) {
    // All images go in one folder so a single run can name every file.
    const std::vector<GoldenCase> cases = goldenCases();
    TempFolder folder;
    for (const GoldenCase& c : cases) writeFile(folder / c.file, c.image);
    // In the order of the table, then backwards.
    for (const bool backwards : {false, true}) {
        // "--json" stays first in names, so the JSON run uses names as is and the text run drops
        // it with names.begin() + 1.
        std::vector<std::string> names{"--json"};
        std::string text;
        std::string json;
        for (std::size_t k = 0; k < cases.size(); ++k) {
            // k counts positions in the run; i picks the case, from the last one down when
            // backwards is set.
            const std::size_t i = backwards ? cases.size() - 1 - k : k;
            names.push_back(cases[i].file);
            // Text reports of several files are joined by one empty line, with none before the
            // first.
            text += (k > 0 ? "\n" : "") + kExpected[i].text;
            // The expected JSON is each file's report from a run of its own, so the joint run must
            // match the single runs line for line.
            json += runSekinfo({"--json", cases[i].file}, folder.path()).out;
        }
        // One run naming every file, in this direction's order.
        const RunResult together = runSekinfo(names, folder.path());
        EXPECT_EQ(together.exitStatus, 0);
        EXPECT_EQ(together.out, json);
        // The same files in the same order, without --json.
        const RunResult togetherText = runSekinfo(std::vector<std::string>(names.begin() + 1, names.end()), folder.path());
        EXPECT_EQ(togetherText.exitStatus, 0);
        EXPECT_EQ(togetherText.out, text);
    }
    // The prediction for a numeric order, which reports show only where one is offered, is no
    // leftover of the file before either.
    const sekinfo::FileDescription interleaved = sekinfo::describeFile((folder / "skew.dsk").c_str());
    // ASSERT, because numericPeel of the same report is read right after.
    ASSERT_TRUE(interleaved.report.numericOrder.has_value());
    EXPECT_GT(interleaved.report.numericPeel.rawSize, 0u);
    const sekinfo::FileDescription regular = sekinfo::describeFile((folder / "plain.dsk").c_str());
    EXPECT_FALSE(regular.report.numericOrder.has_value());
    EXPECT_EQ(regular.report.numericPeel.rawSize, 0u);
    EXPECT_FALSE(regular.report.numericPeel.stoppedAt.has_value());
}

// Usage errors give status 2 and two lines on the error stream; --help and --version need no file.
TEST(SekinfoCommandLine, OptionsAndUsageErrors) {
    // Every usage error ends with this line after its message.
    const std::string tryHelp = "Try 'sekinfo --help' for more information.\n";
    // One command line: its arguments, exit status, the first bytes expected on standard output,
    // and the whole error stream.
    struct Case {
        std::vector<std::string> arguments;
        int status;
        std::string outStart;  // the start of the output stream
        std::string err;
    };
    // Covered: a missing file operand with or without an option, unknown long and short options,
    // "--" making "--help" a file name that cannot be opened (status 1, no hint line), the prefix
    // "--he" accepted for --help, and --brief with --json refused.
    const std::vector<Case> cases = {
        {{}, 2, "", "sekinfo: missing file operand\n" + tryHelp},
        {{"--json"}, 2, "", "sekinfo: missing file operand\n" + tryHelp},
        {{"--jsn", "a.dsk"}, 2, "", "sekinfo: unrecognized option '--jsn'\n" + tryHelp},
        {{"-j", "a.dsk"}, 2, "", "sekinfo: unrecognized option '-j'\n" + tryHelp},
        {{"--", "--help"}, 1, "", "sekinfo: --help: cannot be opened for reading\n"},
        {{"--help"}, 0, "Usage: sekinfo [--json | --brief] FILE...\n", ""},
        {{"--he"}, 0, "Usage: sekinfo [--json | --brief] FILE...\n", ""},
        {{"--brief", "--json", "a.dsk"}, 2, "", "sekinfo: --brief and --json cannot be given together\n" + tryHelp},
        {{"--brief"}, 2, "", "sekinfo: missing file operand\n" + tryHelp},
        {{"--version"}, 0, "sekinfo (sekconverters) 1.2\n", ""},
    };
    for (const Case& c : cases) {
        // The trace names the arguments of a failing command line.
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        TempFolder folder;
        const RunResult result = runSekinfo(c.arguments, folder.path());
        EXPECT_EQ(result.exitStatus, c.status);
        // Only the start is compared, because --help prints more than its usage line. Where no
        // start is given, the next check requires the whole output to be empty.
        EXPECT_EQ(result.out.substr(0, c.outStart.size()), c.outStart);
        if (c.outStart.empty()) {
            EXPECT_EQ(result.out, "");
        }
        EXPECT_EQ(result.err, c.err);
    }
}

// --brief: one aligned line per file under a header, the unreadable ones with their reason.
TEST(SekinfoBrief, OneLinePerFile) {
    // Five golden images of different kinds, plus one name that does not exist, make up the table.
    TempFolder folder;
    std::vector<std::string> files{"--brief"};
    for (const GoldenCase& c : goldenCases()) {
        // Keeps CpcData, Losses, Standard, Raw720K and RawOdd; the other cases are neither written
        // nor named.
        if (c.name != "CpcData" && c.name != "Losses" && c.name != "Standard" && c.name != "Raw720K" && c.name != "RawOdd") continue;
        writeFile(folder / c.file, c.image);
        files.push_back(c.file);
    }
    files.push_back("missing.dsk");
    // Rows follow the argument order, so missing.dsk comes last.
    const RunResult brief = runSekinfo(files, folder.path());
    // One unreadable file makes the status 1, while the others still get rows. Its row carries the
    // reason in place of the columns, and the same reason goes to the error stream.
    EXPECT_EQ(brief.exitStatus, 1);
    EXPECT_EQ(brief.err, "sekinfo: missing.dsk: cannot be opened for reading\n");
    // Columns are padded to their widest cell. data-sha1 shows the first 8 hex digits of the
    // golden data SHA-1, or "-" where the report has none, as for lost.dsk, which sekpeel does not
    // convert.
    EXPECT_EQ(brief.out, R"table(file         kind      geometry    format         sekpeel  raw-loses                                                                   data-sha1
cpc.dsk      Extended  40x1 9x512  cpc-data       0        nothing                                                                     defcafdf
lost.dsk     Extended  20x1 mixed  -              6        data-crc-error,deleted-data,weak-copies,track-id-differs,size-code-differs  -
old.dsk      standard  40x1 9x512  cpc-data       0        nothing                                                                     defcafdf
disk.img     RAW       80x2 9x512  pcw720,ibm720  5        -                                                                           4133af0a
odd.raw      other     -           -              5        -                                                                           c577f7a3
missing.dsk  cannot be opened for reading
)table");
    // "--b" is a prefix of --brief alone and must act exactly as the full option.
    const RunResult prefix = runSekinfo({"--b", "cpc.dsk"}, folder.path());
    EXPECT_EQ(prefix.exitStatus, 0);
    EXPECT_EQ(prefix.out, runSekinfo({"--brief", "cpc.dsk"}, folder.path()).out);
}

// Over the images other programs wrote: one line each, and every cell where its header says.
TEST(SekinfoBrief, TheCorpusInOneTable) {
    // SEK_DSK_CORPUS names a folder of images other programs wrote. is_directory is false for a
    // missing path, so without the folder the test is skipped rather than failed.
    const std::filesystem::path corpus = SEK_DSK_CORPUS;
    if (!std::filesystem::is_directory(corpus)) GTEST_SKIP() << corpus << " is missing: the images other programs wrote are not listed";
    std::vector<std::string> files{"--brief"};
    // Files are passed by full path in the order directory_iterator yields them, and each row must
    // name the file at the same place.
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) files.push_back(entry.path().string());
    const RunResult brief = runSekinfo(files, corpus);
    EXPECT_EQ(brief.exitStatus, 0);
    EXPECT_EQ(brief.err, "");
    // Column starts come from the header: any non-space at the start or after a space. The seven
    // header words give seven starts, provided no header cell holds a space.
    std::istringstream lines(brief.out);
    std::string header;
    std::getline(lines, header);
    std::vector<std::size_t> starts;
    for (std::size_t at = 0; at < header.size(); ++at) {
        if (header[at] != ' ' && (at == 0 || header[at - 1] == ' ')) starts.push_back(at);
    }
    // Seven columns: file, kind, geometry, format, sekpeel, raw-loses and data-sha1, as the brief
    // table above shows.
    ASSERT_EQ(starts.size(), 7u) << header;
    // Row 1 pairs with files[1], since files[0] is "--brief".
    std::size_t row = 1;
    for (std::string line; std::getline(lines, line); ++row) {
        // More lines than files fails at once, before files[row] would index past its end.
        ASSERT_LT(row, files.size()) << line;
        // rfind(x, 0) == 0 tests that the line begins with x: the file's own name followed by a
        // space.
        EXPECT_EQ(line.rfind(files[row] + " ", 0), 0u) << line;
        // Every cell after the first must begin exactly under its header word: a space before it
        // and a non-space at it. A cell shifted or run into its neighbour breaks one of the two.
        for (std::size_t k = 1; k < starts.size(); ++k) {
            ASSERT_GT(line.size(), starts[k]) << line;
            EXPECT_EQ(line[starts[k] - 1], ' ') << line;
            EXPECT_NE(line[starts[k]], ' ') << line;
        }
    }
    // The loop ends with row one past the last line, so equality means exactly one line per file.
    EXPECT_EQ(row, files.size());
}

// A file that cannot be read is named on the error stream and gives status 1; the others are
// still described, and in JSON it has its own line.
TEST(SekinfoCommandLine, UnreadableFilesDoNotStopTheRest) {
    // A 1000-byte RAW file, a missing name and a directory. The directory is refused just like the
    // missing file.
    TempFolder folder;
    writeFile(folder / "odd.raw", Bytes(1000, 0));
    std::filesystem::create_directory(folder / "folder");
    // The missing file comes first, so a failure must not stop the files after it.
    const RunResult text = runSekinfo({"missing.dsk", "odd.raw", "folder"}, folder.path());
    EXPECT_EQ(text.exitStatus, 1);
    // Only odd.raw's report appears, equal to the golden RawOdd text, with no separator for the
    // files that failed.
    EXPECT_EQ(text.out, kExpected.back().text);
    EXPECT_EQ(text.err, "sekinfo: missing.dsk: cannot be opened for reading\nsekinfo: folder: cannot be opened for reading\n");
    const RunResult json = runSekinfo({"--json", "missing.dsk", "odd.raw"}, folder.path());
    EXPECT_EQ(json.exitStatus, 1);
    // In JSON the missing file gets an object of its own, in argument order, before odd.raw's
    // report.
    EXPECT_EQ(json.out, "{\"file\":\"missing.dsk\",\"error\":\"cannot be opened for reading\"}\n" + kExpected.back().json);
}

// zlib's CRC-32 of the bytes, starting from 0, as eight lowercase hex digits. text holds the eight
// digits plus the terminating zero.
std::string crc32Of(const Bytes& bytes) {
    char text[9];
    // The size is cast to zlib's length type uInt; every image here is far below its range.
    std::snprintf(text, sizeof text, "%08lx", ::crc32(0L, bytes.data(), static_cast<uInt>(bytes.size())));
    return text;
}

// SHA-1 by coreutils' sha1sum, a reader apart from the program's.
std::string sha1Of(const Bytes& bytes) {
    // sha1sum reads the bytes from a file in a folder of its own and prints the hex digest first,
    // so the first 40 characters are the digest.
    TempFolder folder;
    writeFile(folder / "bytes", bytes);
    const RunResult sum = runTool({"sha1sum", "bytes"}, folder.path());
    return sum.out.substr(0, 40);
}

// The checksums of the file are those of its bytes; the data's is the RAW image's in numeric
// sector order, the same for one disk written interleaved or not, or as the RAW image itself.
TEST(SekinfoReports, ChecksumsOfTheFileAndOfTheDisksData) {
    // A RAW image of 40 tracks of 9 sectors with size code 2, on one side: the data every image
    // packed below holds.
    const Bytes raw = rawImage(dsk::DiskGeometry{40, 9, 2, dsk::SideLayout::SingleSided});
    TempFolder folder;
    writeFile(folder / "disk.raw", raw);
    // Four packings of the same RAW image: a --format preset, an interleaved order with first ID
    // C1, a reversed order via -q and -r, and the interleaved order as a standard image.
    const std::vector<std::vector<std::string>> packs = {
        {"--format=cpcdata", "disk.raw", "plain.dsk"},
        {"-o", "-t40", "-s9", "-l2", "-bC1", "-q1,6,2,7,3,8,4,9,5", "disk.raw", "interleaved.dsk"},
        {"-o", "-t40", "-s9", "-l2", "-q9,8,7,6,5,4,3,2,1", "-r9,8,7,6,5,4,3,2,1", "disk.raw", "reversed.dsk"},
        {"--standard", "-o", "-t40", "-s9", "-l2", "-bC1", "-q1,6,2,7,3,8,4,9,5", "disk.raw", "standard.dsk"},
    };
    // Every pack must exit 0, or the checks below would compare against files that were never
    // written.
    for (const auto& pack : packs) ASSERT_EQ(runProgram(builtProgramPath("SEKPACK"), pack, folder.path()).exitStatus, 0);
    const std::string dataSha1 = sha1Of(raw);
    // reversed.dsk is left out here; its data checksum differs and is checked after the loop.
    for (const std::string file : {"disk.raw", "plain.dsk", "interleaved.dsk", "standard.dsk"}) {
        SCOPED_TRACE(file);
        const Bytes bytes = readFile(folder / file);
        // Parsing with exceptions off yields a discarded value on bad output. contains() is false
        // on it, so the ASSERT shows the output instead of throwing.
        const RunResult json = runSekinfo({"--json", file}, folder.path());
        const nlohmann::json report = nlohmann::json::parse(json.out, nullptr, false);
        ASSERT_TRUE(report.contains("checksums")) << json.out;
        const nlohmann::json& sums = report["checksums"];
        EXPECT_EQ(sums.value("file_crc32", ""), crc32Of(bytes));
        EXPECT_EQ(sums.value("file_sha1", ""), sha1Of(bytes));
        // Every file, RAW or packed, interleaved or standard, must give the RAW image's SHA-1 as
        // its data checksum.
        EXPECT_EQ(sums.value("data_sha1", ""), dataSha1);
        // The text report must carry the same three values on one line in this wording.
        const std::string line = "  checksums: file CRC32 " + crc32Of(bytes) + ", SHA-1 " + sha1Of(bytes) +
                                 "; data (the RAW image in numeric sector order) SHA-1 " + dataSha1 + "\n";
        EXPECT_NE(runSekinfo({file}, folder.path()).out.find(line), std::string::npos);
    }
    // The RAW image of the reversed disk holds its sectors backwards: another disk's data.
    const RunResult reversed = runSekinfo({"--json", "reversed.dsk"}, folder.path());
    EXPECT_NE(nlohmann::json::parse(reversed.out)["checksums"].value("data_sha1", ""), dataSha1);
}

// A command of the same geometry numbers the sectors as the disk does (-b), and the reason none
// makes the image again names every track of an order that differs, the last ones too.
TEST(SekinfoReports, SameGeometryKeepsSectorNumbersAndOrdersNameEveryTrack) {
    // First IDs C1, 41, 00, 81 and E1, none of them 1, so every expected command carries -b.
    for (const int first : {0xC1, 0x41, 0x00, 0x81, 0xE1}) {
        SCOPED_TRACE(first);
        std::vector<int> ids;
        for (int k = 0; k < 9; ++k) ids.push_back(first + k);
        DskPlan plan = numberedImage(40, 1, ids);
        plan.trackBlocks[3].sectors[0].status2 = 0x40;  // deleted data: no image again, the same geometry
        TempFolder folder;
        writeFile(folder / "n.dsk", dskImage(plan));
        // The deleted-data sector rules out making the image again, so makes must be
        // "same-geometry" and a command must still be given.
        const nlohmann::json report = nlohmann::json::parse(runSekinfo({"--json", "n.dsk"}, folder.path()).out);
        ASSERT_EQ(report["sekpack"]["makes"], "same-geometry");
        const auto command = report["sekpack"]["command"].get<std::vector<std::string>>();
        std::vector<std::string> expected{"sekpack", "-o", "-t40", "-s9", "-l2"};
        // The -b value is the first ID as two uppercase hex digits, high nibble first: 0xC1 gives
        // -bC1 and 0x00 gives -b00.
        if (first != 1) expected.push_back("-b" + std::string(1, "0123456789ABCDEF"[first >> 4]) + "0123456789ABCDEF"[first & 15]);
        // No -q: the sectors lie in numeric order on every track.
        expected.insert(expected.end(), {"n.raw", "n.new.dsk"});
        EXPECT_EQ(command, expected);
    }
    // And the interleave, where -q gives every track its order.
    DskPlan interleaved = numberedImage(40, 1, {0xC1, 0xC6, 0xC2, 0xC7, 0xC3, 0xC8, 0xC4, 0xC9, 0xC5});
    interleaved.trackBlocks[3].sectors[0].status2 = 0x40;
    {
        TempFolder folder;
        writeFile(folder / "n.dsk", dskImage(interleaved));
        const nlohmann::json report = nlohmann::json::parse(runSekinfo({"--json", "n.dsk"}, folder.path()).out);
        ASSERT_EQ(report["sekpack"]["makes"], "same-geometry");
        EXPECT_EQ(report["sekpack"]["command"].get<std::vector<std::string>>(),
                  (std::vector<std::string>{"sekpack", "-o", "-t40", "-s9", "-l2", "-bC1", "-q1,6,2,7,3,8,4,9,5", "n.raw", "n.new.dsk"}));
    }
    // The first ID one further on each track: tracks 0, 9 and 18 in numeric order, the last track
    // in the order of tracks 1 and 10.
    DskPlan skewed = numberedImage(20, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    for (int t = 0; t < 20; ++t) {
        std::vector<int> ids;
        // Only t % 9 matters. t = 0 gives 1..9, t = 1 gives 9,1,2,...,8, and t = 2 gives
        // 8,9,1,...,7. So tracks 9 and 18 repeat track 0, and track 19 repeats track 1.
        for (int k = 0; k < 9; ++k) ids.push_back((k + 9 - t % 9) % 9 + 1);
        skewed.trackBlocks[t] = numberedTrack(t, 0, ids);
    }
    TempFolder folder;
    writeFile(folder / "skew.dsk", dskImage(skewed));
    const nlohmann::json report = nlohmann::json::parse(runSekinfo({"--json", "skew.dsk"}, folder.path()).out);
    // Each sector-order reason lists spans as [first track, last track]; they are gathered in
    // report order.
    std::vector<std::pair<int, int>> places;
    for (const auto& why : report["sekpack"]["why_not"]) {
        if (why["reason"] != "sector-order") continue;
        for (const auto& span : why["places"]) places.emplace_back(span["tracks"][0], span["tracks"][1]);
    }
    // Every span of tracks whose order is not numeric must be named, the last track 19 included,
    // split by the numeric tracks 9 and 18.
    EXPECT_EQ(places, (std::vector<std::pair<int, int>>{{1, 8}, {10, 17}, {19, 19}}));
}

// A RAW image of 42 CPC tracks gets the --format command with -t42; one shorter than every format
// (mkfs.cpm writes 25600 bytes of an empty CPC data disk) gets every format, padded, and no
// "nearest" that would point a CPC user at a PC format.
TEST(SekinfoReports, RawImagesOfNoCommonSize) {
    TempFolder folder;
    // 193536 = 42 * 9 * 512: the 40-track cpcdata geometry of 184320 bytes carried to 42 tracks.
    writeFile(folder / "d42.raw", Bytes(193536, 0xE5));
    // 25600 bytes is below the 163840 bytes of ibm160, the smallest size in the golden format
    // list.
    writeFile(folder / "short.raw", Bytes(25600, 0xE5));
    const nlohmann::json d42 = nlohmann::json::parse(runSekinfo({"--json", "d42.raw"}, folder.path()).out);
    std::vector<std::string> commands;
    // value() yields an empty array when other_track_counts is absent, so the search below then
    // fails instead of throwing.
    for (const auto& format : d42.value("other_track_counts", nlohmann::json::array())) {
        const auto words = format["command"].get<std::vector<std::string>>();
        // Words 1 and 2 of each command are the --format option and the track count option.
        commands.push_back(words[1] + " " + words[2]);
    }
    EXPECT_NE(std::find(commands.begin(), commands.end(), "--format=cpcdata -t42"), commands.end());
    EXPECT_NE(runSekinfo({"d42.raw"}, folder.path()).out.find(
                  "3″ 180K, data format (Amstrad CPC), libdsk cpcdata, 42 tracks (193536 bytes): sekpack --format=cpcdata -t42 d42.raw d42.dsk\n"),
              std::string::npos);
    const nlohmann::json shortRaw = nlohmann::json::parse(runSekinfo({"--json", "short.raw"}, folder.path()).out);
    // A file shorter than every format gets no nearest list; the padded list takes its place.
    EXPECT_FALSE(shortRaw.contains("nearest"));
    ASSERT_TRUE(shortRaw.contains("padded"));
    // Every common format is offered padded: one entry per row of dsk::diskFormats().
    EXPECT_EQ(shortRaw["padded"].size(), dsk::diskFormats().size());
    // The text report says the same in words and lists each padded command.
    const std::string text = runSekinfo({"short.raw"}, folder.path()).out;
    EXPECT_NE(text.find("  shorter than every common disk format; each holds it with the bytes it lacks written as the filler byte:\n"),
              std::string::npos);
    EXPECT_NE(text.find("sekpack --format=cpcdata short.raw short.dsk\n"), std::string::npos);
}

// Tracks of one rule take one line: a skew (each track's order turned by one step more), two
// orders by turns; a track that breaks the rule keeps its own line. JSON keeps every track's run.
TEST(SekinfoReports, RegularDisksInAFewLayoutLines) {
    const std::vector<int> interleaved{0xC1, 0xC6, 0xC2, 0xC7, 0xC3, 0xC8, 0xC4, 0xC9, 0xC5};
    // turned(by) rotates the interleaved order left by by % 9 places. turned(2) is C2 C7 C3 C8 C4
    // C9 C5 C1 C6, since C2 sits at index 2.
    auto turned = [&](std::size_t by) {
        std::vector<int> order(interleaved.begin() + static_cast<std::ptrdiff_t>(by % 9), interleaved.end());
        order.insert(order.end(), interleaved.begin(), interleaved.begin() + static_cast<std::ptrdiff_t>(by % 9));
        return order;
    };
    // The first ID one further on each track: C1, C2, C3, ... lie 0, 2, 4, ... places in.
    DskPlan skewed = numberedImage(40, 2, interleaved);
    DskPlan twoOrders = numberedImage(40, 1, interleaved);
    // Three disks from one interleaved order: skewed over two sides, two orders by turns, and one
    // skew broken by a single track.
    DskPlan broken = numberedImage(40, 1, interleaved);
    for (int t = 0; t < 40; ++t) {
        // 2 * t places per track moves the first ID up by one each track (C1, C2, C3, ...), the
        // same on both sides: the report's "skew 1". Track 9 turns 18 % 9 = 0 places and begins at
        // C1 again.
        for (int h = 0; h < 2; ++h) skewed.trackBlocks[t * 2 + h] = numberedTrack(t, h, turned(static_cast<std::size_t>(2 * t)));
        // Even tracks keep the order from C1; odd tracks turn 4 places, starting at C3.
        twoOrders.trackBlocks[t] = numberedTrack(t, 0, turned(t % 2 == 0 ? 0 : 4));
        broken.trackBlocks[t] = numberedTrack(t, 0, turned(static_cast<std::size_t>(2 * t)));
    }
    // Track 20 in plain numeric order breaks the skew. Tracks 21-39 keep turned(2t), so track 21
    // turns 42 % 9 = 6 places and starts at C4, as the third expected line shows.
    broken.trackBlocks[20] = numberedTrack(20, 0, {0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9});
    // Each case holds a name for the trace, the image, the expected layout lines and the number of
    // JSON runs.
    const struct {
        std::string name;
        Bytes image;
        std::vector<std::string> lines;  // the layout lines
        std::size_t runs;                // in JSON
    } cases[] = {
        {"skewed", dskImage(skewed),
         {"  tracks 0-39, sides 0-1: 9 sectors of 512 bytes, IDs C1-C9 (hex), interleave 2 (C1 C6 C2 C7 C3 C8 C4 C9 C5 on track 0), "
          "skew 1 per track, GAP 3 4E, filler E5"},
         40},
        {"two orders", dskImage(twoOrders),
         {"  tracks 0-39: 9 sectors of 512 bytes, IDs C1-C9 (hex), in two orders by turns: C1 C6 C2 C7 C3 C8 C4 C9 C5 on track 0, "
          "C3 C8 C4 C9 C5 C1 C6 C2 C7 on track 1, GAP 3 4E, filler E5"},
         40},
        {"a track out of the rule", dskImage(broken),
         {"  tracks 0-19: 9 sectors of 512 bytes, IDs C1-C9 (hex), interleave 2 (C1 C6 C2 C7 C3 C8 C4 C9 C5 on track 0), "
          "skew 1 per track, GAP 3 4E, filler E5",
          "  track 20: 9 sectors of 512 bytes, IDs C1 C2 C3 C4 C5 C6 C7 C8 C9 (hex), GAP 3 4E, filler E5",
          "  tracks 21-39: 9 sectors of 512 bytes, IDs C1-C9 (hex), interleave 2 (C4 C9 C5 C1 C6 C2 C7 C3 C8 on track 21), "
          "skew 1 per track, GAP 3 4E, filler E5"},
         40},
    };
    // Each disk is described as text, from which only the layout lines are kept, and as JSON.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        writeFile(folder / "d.dsk", c.image);
        std::istringstream text(runSekinfo({"d.dsk"}, folder.path()).out);
        std::vector<std::string> lines;
        for (std::string line; std::getline(text, line);) {
            // Problem lines also begin "  track" but lack "sectors of"; loss lines are indented
            // four spaces and fail the prefix test.
            if (line.rfind("  track", 0) == 0 && line.find("sectors of") != std::string::npos) lines.push_back(line);
        }
        EXPECT_EQ(lines, c.lines);
        const nlohmann::json report = nlohmann::json::parse(runSekinfo({"--json", "d.dsk"}, folder.path()).out);
        EXPECT_EQ(report["runs"].size(), c.runs);
        // One layout line means one rule. The broken disk has two rules, for tracks 0-19 and
        // 21-39, around its odd track.
        EXPECT_EQ(report["rules"].size(), c.lines.size() == 1 ? 1u : 2u);
    }
}

// The status bytes of a sector, each kind of loss by its bits: ST2's data error says the data
// field was bad, with ST1's or without; ST1's alone, the ID field.
TEST(SekinfoReports, StatusBytesNameTheirLosses) {
    // Each case sets ST1 and ST2 of one sector and expects the loss kinds in this order plus one
    // text line. Where two kinds meet, the text names just one of them: deleted data over a data
    // CRC error, and a missing address mark or an ID CRC error over deleted data.
    const struct {
        std::string name;
        std::uint8_t st1;
        std::uint8_t st2;
        std::vector<std::string> kinds;
        std::string text;
    } cases[] = {
        {"idCrc", 0x20, 0x00, {"id-crc-error"}, "1 sector with an ID CRC error"},
        {"dataCrcInBoth", 0x20, 0x20, {"data-crc-error"}, "1 sector with a data CRC error"},
        {"dataCrcInSt2Only", 0x00, 0x20, {"data-crc-error"}, "1 sector with a data CRC error"},
        {"deleted", 0x00, 0x40, {"deleted-data"}, "1 sector with deleted data"},
        {"idCrcAndDeleted", 0x20, 0x40, {"id-crc-error", "deleted-data"}, "1 sector with an ID CRC error"},
        {"dataCrcAndDeleted", 0x20, 0x60, {"data-crc-error", "deleted-data"}, "1 sector with deleted data"},
        {"noIdAddressMark", 0x01, 0x00, {"missing-address-mark"}, "1 sector with a missing address mark"},
        {"noDataAddressMark", 0x00, 0x01, {"missing-address-mark"}, "1 sector with a missing address mark"},
        {"idCrcAndNoDataMark", 0x20, 0x01, {"id-crc-error", "missing-address-mark"}, "1 sector with a missing address mark"},
        {"endOfCylinder", 0x80, 0x00, {"other-status-bits"}, "1 sector with other status bits (ST1, ST2)"},
        {"noData", 0x04, 0x00, {"other-status-bits"}, "1 sector with other status bits (ST1, ST2)"},
        {"wrongCylinder", 0x00, 0x10, {"other-status-bits"}, "1 sector with other status bits (ST1, ST2)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // 20 tracks of 9 numbered sectors, clean but for the status bytes set below.
        DskPlan plan = numberedImage(20, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9});
        // Track 2, fifth sector: a single sector, so exactly one loss is expected.
        plan.trackBlocks[2].sectors[4].status1 = c.st1;
        plan.trackBlocks[2].sectors[4].status2 = c.st2;
        TempFolder folder;
        writeFile(folder / "st.dsk", dskImage(plan));
        const RunResult json = runSekinfo({"--json", "st.dsk"}, folder.path());
        // Parsed without exceptions, so bad output fails the contains check with the output shown.
        const nlohmann::json report = nlohmann::json::parse(json.out, nullptr, false);
        ASSERT_TRUE(report.contains("losses")) << json.out;
        ASSERT_EQ(report["losses"].size(), 1u) << json.out;
        EXPECT_EQ(report["losses"][0]["kinds"].get<std::vector<std::string>>(), c.kinds);
        // Any of these status bits means the RAW image loses more than the headers.
        EXPECT_FALSE(report["loses_only_headers"].get<bool>());
        const RunResult text = runSekinfo({"st.dsk"}, folder.path());
        // Loss lines sit under "a RAW image does not keep:", indented four spaces.
        EXPECT_NE(text.out.find("    track 2: " + c.text + "\n"), std::string::npos) << text.out;
    }
}

// 204 standard track blocks of 30991 bytes: the last Track-Info block starts 27 bytes before
// the 6 MiB a stream's reader holds and ends after them.
Bytes standardAcross6MiB() {
    // A 256-byte Disk-Info block, then 204 blocks of 30991 bytes, all zero but the headers written
    // below: 256 + 204 * 30991 = 6322420 bytes.
    Bytes image(256 + 204 * 30991, 0);
    const std::string magic = "MV - CPCEMU Disk-File\r\nDisk-Info\r\n";
    std::copy(magic.begin(), magic.end(), image.begin());
    // Track count and side count, then the track block size low byte first: 0xCC is 204, and 0x0F,
    // 0x79 give 0x790F = 30991.
    image[0x30] = 0xCC;
    image[0x31] = 0x01;
    image[0x32] = 0x0F;
    image[0x33] = 0x79;
    // That block alone is readable, its sector list past the 6 MiB, so that a read of it from the
    // wrong place shows.
    const std::string trackMagic = "Track-Info\r\n";
    // last = 256 + 203 * 30991 = 6291429, which is 6 MiB (6291456) less 27.
    const std::size_t last = 256 + 203 * 30991;
    std::copy(trackMagic.begin(), trackMagic.end(), image.begin() + static_cast<std::ptrdiff_t>(last));
    // By the Track-Info layout, 0x10 holds the track (203), 0x14 the size code (2, which the
    // reports give as 512 bytes) and 0x15 the sector count (9).
    image[last + 0x10] = 203;
    image[last + 0x14] = 2;
    image[last + 0x15] = 9;
    for (std::size_t j = 0; j < 9; ++j) {
        // Entries begin at 0x18, each 8 bytes: C (203) at byte 0, R (C1 to C9) at byte 2, N (2) at
        // byte 3. The first entry starts at 6291453 and straddles the 6 MiB mark; the rest lie
        // past it.
        const std::size_t entry = last + 0x18 + 8 * j;
        image[entry] = 203;
        image[entry + 2] = static_cast<std::uint8_t>(0xC1 + j);
        image[entry + 3] = 2;
    }
    return image;
}

// A pipe or a FIFO is read front to back once and described as the same bytes in a file are: an
// image that needs a second walk for its numeric order, an image whose track size table reaches
// past the 6 MiB held for it, and a RAW image longer than that.
TEST(SekinfoStreams, DescribeWhatAFileWithTheirBytesDescribes) {
    DskPlan interleaved = numberedImage(20, 2, {1, 3, 5, 7, 9, 2, 4, 6, 8});
    // 204 entries of 255 each claim 255 * 256 = 65280 bytes, 13317120 in all, well past the 6 MiB
    // held for a stream.
    DskPlan farReaching = numberedImage(102, 2, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    farReaching.trackSizeTable = std::vector<std::uint8_t>(204, 255);
    const struct {
        std::string name;
        Bytes image;
    } cases[] = {
        {"interleaved", dskImage(interleaved)},
        {"track blocks past 6 MiB", dskImage(farReaching)},
        {"raw of 7 MiB", Bytes(7 * 1024 * 1024, 0xE5)},
        {"standard image whose last Track-Info block lies across 6 MiB", standardAcross6MiB()},
        {"empty", Bytes{}},
    };
    // Each image is read four ways: /dev/stdin redirected from a file, /dev/stdin from a pipe, a
    // regular file named fifo, and a real FIFO.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        // regular/fifo holds the same bytes as a regular file under the FIFO's name, so the two
        // reports can be compared byte for byte.
        std::filesystem::create_directory(folder / "regular");
        writeFile(folder / "image", c.image);
        writeFile(folder / "regular" / "fifo", c.image);
        // The FIFO is made fresh in each case's folder; mkfifo returns 0 on success.
        ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
        // Each case is checked as text and as JSON; the option string ends with a space so it
        // joins the file name.
        for (const std::string options : {"", "--json "}) {
            // sh -c sets $0 to the first argument after the script, the sekinfo path, so "$0" runs
            // sekinfo.
            const std::string describe = "\"$0\" " + options;
            auto run = [&](const std::string& script, const std::filesystem::path& in) {
                return runTool({"sh", "-c", script, builtProgramPath("SEKINFO")}, in);
            };
            // The same bytes under the same name, /dev/stdin: first redirected from the file, then
            // through a pipe that can only be read once.
            const RunResult file = run(describe + "/dev/stdin < image", folder.path());
            const RunResult pipe = run("cat image | " + describe + "/dev/stdin", folder.path());
            // Run from folder/regular, so the report's name is "fifo", as it is for the FIFO.
            const RunResult named = run(describe + "fifo", folder / "regular");
            // A background cat fills the FIFO. sekinfo's status is kept in s before wait reaps
            // cat, so the script exits with sekinfo's status.
            const RunResult fifo = run("{ cat image > fifo & } && " + describe + "fifo; s=$?; wait; exit $s", folder.path());
            EXPECT_EQ(file.exitStatus, 0);
            EXPECT_EQ(file.err, "");
            EXPECT_EQ(pipe.exitStatus, 0);
            EXPECT_EQ(pipe.out, file.out);
            EXPECT_EQ(pipe.err, "");
            EXPECT_EQ(fifo.exitStatus, 0);
            EXPECT_EQ(fifo.out, named.out);
            EXPECT_EQ(fifo.err, "");
        }
    }
}

// A report that reaches no one is a failure, said on the error stream; a stream that runs on past
// any disk image ends promptly rather than being read forever.
TEST(SekinfoStreams, LostReportsAndEndlessStreamsAreFailures) {
    // lost is the message when standard output cannot take the report; endless is the message when
    // a stream runs on past any disk image.
    const std::string lost = "sekinfo: write error on standard output\n";
    const std::string endless = "sekinfo: /dev/stdin: no image: a stream longer than any disk image\n";
    // /dev/full refuses every write and >&- closes standard output; each must give status 3 and
    // the lost message, --version included. In the pipe into ':', the reader is gone before
    // sekinfo starts after 0.3 s. Its status is echoed to the error stream, giving "3\n", while
    // the pipeline's status is that of ':', 0.
    const struct {
        std::string script;  // "$0" is sekinfo; the folder holds `image`
        int status;
        std::string err;
    } cases[] = {
        {"\"$0\" image > /dev/full", 3, lost},
        {"\"$0\" --json image > /dev/full", 3, lost},
        {"\"$0\" --version > /dev/full", 3, lost},
        {"\"$0\" image >&-", 3, lost},
        // The reader is gone before the report is written.
        {"{ sleep 0.3; \"$0\" image; echo $? >&2; } | :", 0, lost + "3\n"},
        // Under a timeout, so that a run that reads forever fails rather than hangs.
        {"cat /dev/zero | timeout 5 \"$0\" /dev/stdin", 1, endless},
        {"yes | timeout 5 \"$0\" /dev/stdin", 1, endless},
        {"cat /dev/urandom | timeout 5 \"$0\" --json /dev/stdin > /dev/null", 1, endless},
    };
    TempFolder folder;
    // One small two-sided image is enough to have a report to write.
    writeFile(folder / "image", dskImage(numberedImage(40, 2, {1, 2, 3, 4, 5, 6, 7, 8, 9})));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        const auto start = std::chrono::steady_clock::now();
        // bash -c with the sekinfo path as $0, run from the folder that holds image.
        const RunResult result = runTool({"bash", "-c", c.script, builtProgramPath("SEKINFO")}, folder.path());
        // Endless cases must end within a second, far inside timeout's 5. timeout's own status,
        // 124, would already fail the status check; this also bounds the time.
        if (c.err == endless) {
            EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1)) << "an endless stream ends promptly";
        }
        EXPECT_EQ(result.exitStatus, c.status);
        EXPECT_EQ(result.err, c.err);
    }
}

// sekinfo never cuts off a program that writes into a FIFO it reads: it reads the FIFO to its end.
TEST(SekinfoStreams, AConversionIntoAFifoSekinfoReadsFinishes) {
    TempFolder folder;
    // A two-sided 40-track image that sekpeel converts with status 0.
    writeFile(folder / "in.dsk", dskImage(numberedImage(40, 2, {1, 2, 3, 4, 5, 6, 7, 8, 9})));
    // This sekpeel run writes the RAW bytes to a regular fifo.raw, the bytes the FIFO will later
    // carry.
    ASSERT_EQ(runProgram(builtProgramPath("SEKPEEL"), {"in.dsk", "fifo.raw"}, folder.path()).exitStatus, 0);
    std::filesystem::create_directory(folder / "regular");
    // Moved to regular/fifo, so a regular file of the same name and bytes as the FIFO can be
    // described.
    std::filesystem::rename(folder / "fifo.raw", folder / "regular" / "fifo");
    // An empty regular file named fifo stands for a FIFO whose writer sends nothing.
    std::filesystem::create_directory(folder / "empty");
    writeFile(folder / "empty" / "fifo", Bytes{});
    // sekpeel starts first and waits in the FIFO's opening for a reader.
    const RunResult both = runTool(
        {"sh", "-c",
         "mkfifo fifo && { \"$0\" in.dsk fifo > console.txt; echo $? > status.txt; } & "
         "sleep 0.3; \"$1\" fifo; s=$?; wait; exit $s",
         builtProgramPath("SEKPEEL"), builtProgramPath("SEKINFO")},
        folder.path());
    EXPECT_EQ(both.exitStatus, 0);
    // status.txt holding "0\n" shows the conversion into the FIFO finished with status 0 while
    // sekinfo read it.
    EXPECT_EQ(readFile(folder / "status.txt"), (Bytes{'0', '\n'}));
    // Compared with the report on the regular RAW file named fifo.
    EXPECT_EQ(both.out, runSekinfo({"fifo"}, folder / "regular").out);

    // Like any reader of a FIFO, sekinfo waits for a writer: one that sends nothing leaves it empty.
    const RunResult idle =
        runTool({"sh", "-c", "{ sleep 0.3; : > fifo; } & \"$0\" fifo; s=$?; wait; exit $s", builtProgramPath("SEKINFO")},
                folder.path());
    EXPECT_EQ(idle.exitStatus, 0);
    // This must equal the report on an empty regular file of the same name.
    EXPECT_EQ(idle.out, runSekinfo({"fifo"}, folder / "empty").out);
}

// sekinfo only looks: a file that a conversion holds locked is described all the same.
TEST(SekinfoCommandLine, DescribesAFileAConversionHolds) {
    TempFolder folder;
    writeFile(folder / "odd.raw", Bytes(1000, 0));
    // O_CLOEXEC keeps the descriptor, and with it the lock, out of the child sekinfo process.
    const int fd = ::open((folder / "odd.raw").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // LOCK_NB makes flock fail at once rather than wait. The exclusive lock is then held for as
    // long as sekinfo runs.
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    const RunResult text = runSekinfo({"odd.raw"}, folder.path());
    ::close(fd);
    EXPECT_EQ(text.exitStatus, 0) << text.err;
    // The locked file is described exactly as the RawOdd golden file with the same bytes and name.
    EXPECT_EQ(text.out, kExpected.back().text);
}

// Creator texts and file names are arbitrary bytes: JSON stays valid and says them exactly, with
// bytes that are no UTF-8 read as Latin-1; the text report shows them as \xNN.
TEST(SekinfoReports, EveryByteOfACreatorAndANameIsEscaped) {
    // A 20-track, one-sided image of 5 sectors whose creator is replaced below.
    Bytes image = dskImage(numberedImage(20, 1, {1, 2, 3, 4, 5}));
    // Length 8 covers the quote, backslash, 0x01, newline, the UTF-8 pair C3 A9, 0xFF and 0x7F.
    // "abcdef" is added separately, because inside the literal those letters would extend the \x7F
    // escape.
    const std::string creator = std::string("\"\\\x01\n\xC3\xA9\xFF\x7F", 8) + "abcdef";
    dsk::Block header{};
    // The Disk-Info block is encoded with that creator, and the image takes its creator from it,
    // as the reports below show.
    dsk::encodeDiskInfo({.creator = creator}, header);
    image = withCreatorOf(image, Bytes(header.begin(), header.end()));
    // The name holds a space, double quotes, a tab and the lone byte 0xE9, which is no UTF-8.
    const std::string name = "a \"b\"\t\xE9.dsk";
    TempFolder folder;
    writeFile(folder / name, image);
    const RunResult json = runSekinfo({"--json", name}, folder.path());
    EXPECT_EQ(json.exitStatus, 0);
    EXPECT_NE(json.out.find(R"("creator":"\"\\\u0001\n)" "\xC3\xA9" R"(\u00FF\u007Fabcdef")"), std::string::npos) << json.out;
    const nlohmann::json parsed = nlohmann::json::parse(json.out, nullptr, false);
    ASSERT_FALSE(parsed.is_discarded()) << json.out;
    // Parsed back, the name's lone 0xE9, read as Latin-1, comes out as é in UTF-8: C3 A9.
    EXPECT_EQ(parsed.value("file", std::string()), "a \"b\"\t\xC3\xA9.dsk");
    // The output name of the sekpack command is built from the same name, so it shows the same
    // reading.
    EXPECT_EQ(parsed.at("sekpack").at("command").get<std::vector<std::string>>().back(), "a \"b\"\t\xC3\xA9.new.dsk");

    const RunResult text = runSekinfo({name}, folder.path());
    // In the text report every creator byte that is not plain printable ASCII, and the quote and
    // backslash too, shows as \xNN, even the valid C3 A9. The file name at the line's start is
    // printed as given.
    EXPECT_EQ(text.out.substr(0, text.out.find('\n')),
              name + R"(: Extended DSK image, creator "\x22\x5C\x01\x0A\xC3\xA9\xFF\x7Fabcdef")");
    // Commands quote what a shell would split or expand.
    EXPECT_NE(text.out.find(R"(sekpack -o -t20 -s5 -l2 'a "b")" "\t\xE9.raw' 'a \"b\"\t\xE9.new.dsk'"), std::string::npos)
        << text.out;
}

// Bytes 0x80 to 0xFF that are no UTF-8 are each one \u00XX in the JSON, never the raw byte, in a
// name and in a creator alike; well-formed UTF-8 stays as it is.
TEST(SekinfoReports, BytesAboveAsciiInJson) {
    const struct {
        std::string bytes;
        std::string json;
    } cases[] = {
        {"a\x80", R"(a\u0080)"},
        {"\x80\x80", R"(\u0080\u0080)"},
        {"\xC2\x80", "\xC2\x80"},  // U+0080 written in UTF-8
        {"\xC2", R"(\u00C2)"},       // a lead byte cut short
        {"\xBF", R"(\u00BF)"},
        {"\xFF", R"(\u00FF)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        TempFolder folder;
        // Each case gets its own folder and image, so no earlier name lingers.
        Bytes image = dskImage(numberedImage(20, 1, {1, 2, 3, 4, 5}));
        dsk::Block header{};
        dsk::encodeDiskInfo({.creator = c.bytes}, header);
        image = withCreatorOf(image, Bytes(header.begin(), header.end()));
        // The name is the bytes plus ".dsk", so the JSON name must be the same escape followed by
        // .dsk.
        const std::string name = c.bytes + ".dsk";
        writeFile(folder / name, image);
        const RunResult json = runSekinfo({"--json", name}, folder.path());
        EXPECT_EQ(json.exitStatus, 0);
        // Name and creator must carry the same escape.
        EXPECT_NE(json.out.find(R"("file":")" + c.json + R"(.dsk")"), std::string::npos) << json.out;
        EXPECT_NE(json.out.find(R"("creator":")" + c.json + R"(")"), std::string::npos) << json.out;
        // Whatever the bytes, the output must still parse as JSON.
        EXPECT_TRUE(nlohmann::json::accept(json.out));
    }
}

// The names of the files sekinfo's commands write: an extension is the last dot's, within the
// file's own name; a leading dot starts a hidden name and is kept.
TEST(SekinfoReports, NamesOfTheFilesCommandsWrite) {
    // siblingName replaces the extension after the last dot within the last path part. A name
    // without one, or whose only dot leads it, gets the suffix appended. A sibling equal to the
    // file itself gets ".new" before the suffix, and a name starting with "-" gets "./" in front.
    const struct {
        std::string file;
        std::string suffix;
        std::string sibling;
    } cases[] = {
        {"sub/.disk", ".dsk", "sub/.disk.dsk"},
        {"sub/.disk", ".raw", "sub/.disk.raw"},
        {".disk", ".raw", ".disk.raw"},
        {"sub/.disk.raw", ".dsk", "sub/.disk.dsk"},
        {"sub.d/disk", ".raw", "sub.d/disk.raw"},
        {"sub/disk.img", ".dsk", "sub/disk.dsk"},
        {"disk.dsk", ".dsk", "disk.new.dsk"},
        {"-disk.raw", ".dsk", "./-disk.dsk"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sekinfo::siblingName(c.file, c.suffix), c.sibling) << c.file << " " << c.suffix;
    }
    // And in the reports of a RAW image, an Extended and a standard image of such names.
    TempFolder folder;
    std::filesystem::create_directory(folder / "sub");
    std::filesystem::create_directory(folder / "ext");
    std::filesystem::create_directory(folder / "std");
    const std::vector<GoldenCase> golden = goldenCases();
    // imageOf finds a golden image by case name. It is called only with CpcData and Standard, both
    // present in goldenCases, so find_if never returns end() here.
    const auto imageOf = [&](const std::string& name) {
        return std::find_if(golden.begin(), golden.end(), [&](const GoldenCase& c) { return c.name == name; })->image;
    };
    // 184320 bytes, the cpcdata size, so the RAW report offers --format=cpcdata.
    writeFile(folder / "sub/.disk", Bytes(184320, 0));
    writeFile(folder / "ext/.disk", imageOf("CpcData"));
    writeFile(folder / "std/.disk", imageOf("Standard"));
    const RunResult raw = runSekinfo({"sub/.disk", "ext/.disk", "std/.disk"}, folder.path());
    EXPECT_NE(raw.out.find("sekpack --format=cpcdata sub/.disk sub/.disk.dsk\n"), std::string::npos) << raw.out;
    EXPECT_NE(raw.out.find("sekpeel -q1,2,3,4,5,6,7,8,9 ext/.disk ext/.disk.raw (status 0)\n"), std::string::npos) << raw.out;
    // The leading space marks where sekpack's file arguments begin; the folder prefix is kept on
    // both names.
    EXPECT_NE(raw.out.find(" ext/.disk.raw ext/.disk.new.dsk\n"), std::string::npos) << raw.out;
    EXPECT_NE(raw.out.find("sekpeel --standard -q1,2,3,4,5,6,7,8,9 std/.disk std/.disk.raw (status 0)\n"), std::string::npos) << raw.out;
    EXPECT_NE(raw.out.find(" std/.disk.raw std/.disk.new.dsk\n"), std::string::npos) << raw.out;
}

// README.md's table of common disk formats has the rows of sekinfo's table, in its order, with
// the same names and sekpack commands.
TEST(SekinfoFormats, ReadmeTableIsTheProgramsTable) {
    // SEK_README is the path of README.md; the test fails if it cannot be opened.
    std::ifstream readme(SEK_README);
    ASSERT_TRUE(readme) << SEK_README;
    // Rows: | disk | `libdsk format` | libdsk sides | `sekpack ...` | ...
    auto trimmed = [](std::string text) {
        text.erase(0, text.find_first_not_of(" `"));
        text.erase(text.find_last_not_of(" `") + 1);
        return text;
    };
    std::vector<std::string> inReadme;
    for (std::string line; std::getline(readme, line);) {
        std::vector<std::string> cells;
        // Each cell is the text before a '|'. cells[0] is whatever precedes the first bar, so
        // cells[1] is the disk column, and text after the last bar is dropped.
        for (std::size_t from = 0, bar; (bar = line.find('|', from)) != std::string::npos; from = bar + 1) {
            cells.push_back(line.substr(from, bar - from));
        }
        // A formats row has at least five cells, with a backticked libdsk name in cells[2] and a
        // backticked sekpack command in cells[4]; other lines are skipped.
        if (cells.size() < 5 || cells[2].find(" `") != 0 || cells[4].find(" `sekpack ") != 0) continue;
        // Kept as description | libdsk name | command, the form the program's rows are built in
        // below.
        inReadme.push_back(trimmed(cells[1]) + " | " + trimmed(cells[2]) + " | " + trimmed(cells[4]));
    }
    std::vector<std::string> inProgram;
    for (const dsk::DiskFormat& format : dsk::diskFormats()) {
        std::string command = "sekpack";
        // The command is rebuilt from sekpackOptions for the format's geometry and GAP 3 length,
        // followed by disk.raw disk.dsk, which the README rows must spell the same way.
        for (const std::string& option : sekinfo::sekpackOptions(format.geometry, format.gap3Length)) command += " " + option;
        inProgram.push_back(std::string(format.description) + " | " + std::string(format.name) + " | " + command + " disk.raw disk.dsk");
    }
    // Same rows in the same order: a row added, dropped or moved on either side fails.
    EXPECT_EQ(inReadme, inProgram);
}

}  // namespace
