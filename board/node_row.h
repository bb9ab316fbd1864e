// One row of the who-is-on-line list, read from the board before anything is
// formatted. The bulletins format these records, and so may any other output:
// what a row says (the activity texts, the last field, the no-caller text or
// the refusal) is decided here once, and nowhere else.
//
// Gathering a node's row reads, in this order: its status record; for a
// caller, the user record; its pair of ZAVI.CFG lines (for every node, so that
// pair n stays with node n); for a caller, its speed file. The progress
// messages those reads show come in the same order. The texts that come from
// the host's files (name, city, speed) hold no control bytes: each one is a
// blank in the record. The sysop's own texts (the no-caller texts) are kept
// as they stand.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "board/board_paths.h"
#include "board/config_file.h"
#include "board/progress.h"
#include "board/run_status.h"
#include "common/config.h"
#include "platform/byte_source.h"
#include "platform/platform.h"

namespace zavi {

// The words at the start of a row without a caller.
inline constexpr std::string_view kNoCallerWords = "No caller this node";
// What a viewer below a node's private level sees in place of its text.
inline constexpr std::string_view kRefusalText = "You do not have access to this node.";
// The last column of a caller who has no calls yet (the number of calls is shown).
inline constexpr std::string_view kNewCallerText = "New!";

// What the last column of a caller row shows, as the configuration chooses.
enum class LastField {
    kSecurityLevel,  // the flags line asks for the security level ("Sec")
    kCalls,          // the number of calls ("Calls")
    kNewCaller,      // the number of calls is 0
};

struct NodeRow {
    int node = 1;  // 1 to the node count
    bool hasCaller = false;

    // ---- A caller row ------------------------------------------------------
    std::string name;               // at most 21 characters
    std::string city;               // at most 20 characters
    std::uint8_t activityCode = 0;  // as the host wrote it
    // The Is column's text, without blanks around it (at most 19 characters);
    // for a code that is in no entry of the table, the error text.
    std::string_view activity;
    bool activityKnown = false;  // false: the code is in no entry of the table
    // At most 7 characters, no control bytes, a single blank for an empty
    // speed file; empty when the node's speed file could not be read.
    std::string speed;
    LastField lastField = LastField::kCalls;
    std::int16_t lastFieldValue = 0;  // the security level or the number of calls

    // ---- A row without a caller ------------------------------------------------
    // Filled in a caller's row too, where no bulletin shows them: what the
    // row says once the caller has gone, for an output that keeps a row
    // current without reading the board again.
    bool refused = false;  // the viewer's level is below the node's private level
    // The node's no-caller text (at most 40 characters), or kRefusalText when
    // refused: a refused viewer's row never holds the node's own text.
    std::string freeNodeText;
};

// The last column's text: the number in decimal, or kNewCallerText.
std::string lastFieldText(const NodeRow& row);

// What the Is column says for an activity code of the node status file.
struct Activity {
    std::string_view text;  // without blanks around it; at most 19 characters
    bool known = false;     // false: the code is in no entry of the table
};

// The activity of `code`: a letter of the table in either letter case (a to
// z alone are letters), the byte 0x00 as itself; any other code is not known
// and says "Error - tell Sysop!".
Activity activityOf(std::uint8_t code);

// What the rows are gathered from: the configuration and the open host files
// as the opening steps of a run leave them. The reads advance the files.
struct RowInputs {
    const Configuration& config;  // node count, last-field choice
    const BoardPaths& paths;      // where the speed files are
    ConfigFile& configFile;       // past its fixed part: one pair per node
    ByteSource& statusFile;       // at its first record: one record per node
    InputFile& userFile;          // read at each caller's record
    // Where the speed files are opened.
    Platform& platform;
    // The security level of whoever sees the rows, tested against each free
    // node's private level.
    std::int16_t viewerLevel = 0;
    // What the reads tell as they go (NoProgress: nothing).
    Progress& progress;
};

// Gathers the rows of nodes 1 to the configuration's node count and hands
// each to `take` as soon as it is read, before the next node is read. Node 1
// always gets a row, whatever the count. Fails with kConfigNotRead at the
// node whose pair of ZAVI.CFG cannot be read; the rows after it are not read.
Status gatherNodeRows(const RowInputs& inputs, const std::function<void(const NodeRow&)>& take);

}  // namespace zavi
