#include "board/node_row.h"

#include <array>
#include <optional>

#include "board/host_records.h"
#include "board/speed_file.h"
#include "common/text.h"
#include "platform/ascii_case.h"
#include "platform/cp437.h"

namespace zavi {

namespace {

struct ActivityEntry {
    char code;
    std::string_view text;
};

// Searched in this order; letters match in either case, the byte 0x00 only
// itself.
constexpr std::array<ActivityEntry, 11> kActivities{{
    {'L', "Logging On"},
    {'D', "In a Door"},
    {'F', "Viewing a File List"},
    {'T', "Transferring a File"},
    {'R', "Using Message Base"},
    {'N', "In Node Chat  (Acc)"},
    {'C', "Chatting with Sysop"},
    {'U', "Unavailable"},
    {'Q', "In a Questionnaire"},
    {'W', "In Node Chat  (Req)"},
    {'\0', "Available for Chat"},
}};

constexpr std::string_view kUnknownActivity = "Error - tell Sysop!";

// A text from the host's files as a row shows it: callers typed their names
// and cities, and a speed file may hold anything, so a control byte (below
// 0x20, or 0x7F) becomes a blank rather than reach a viewer's terminal as a
// clear, a pause, an escape sequence or a line end. Other bytes stay.
std::string hostText(std::string_view text) {
    std::string shown(text);
    for (char& byte : shown) {
        if (isControlByte(byte)) {
            byte = ' ';
        }
    }
    return shown;
}

// The node's text for the viewer: its own, or the refusal.
void takeFreeNodeText(NodeRow& row, const RowInputs& inputs, const NodeTextPair& pair) {
    row.refused = inputs.viewerLevel < pair.privateLevel;
    row.freeNodeText = row.refused ? std::string(kRefusalText) : pair.noCallerText;
}

// A caller's row; fails when the node's pair of ZAVI.CFG cannot be read.
Result<NodeRow> gatherCallerRow(const RowInputs& inputs, Progress& progress, LockWait& wait,
                                int nodeNumber, const NodeStatusRecord& status) {
    const UserRecord user = readUserRecord(inputs.userFile, status.userIndex, progress, wait);
    progress.clearStep();
    progress.nodeMessage(nodeNumber);

    NodeRow row;
    row.node = nodeNumber;
    row.hasCaller = true;
    row.name = hostText(user.name);
    row.city = hostText(user.city);

    // Not shown in a caller row; read so that pair n stays with node n.
    const Result<NodeTextPair> pair = nextNodePair(inputs.configFile);
    if (!pair) {
        return pair.error();
    }
    takeFreeNodeText(row, inputs, *pair);

    row.activityCode = status.activityCode;
    const Activity activity = activityOf(status.activityCode);
    row.activityKnown = activity.known;
    row.activity = activity.text;

    const std::string speed = readSpeedText(inputs.paths, nodeNumber, inputs.platform, progress);
    row.speed = hostText(speed);
    progress.stepMessage(kLastFieldStepMessage);

    if (inputs.config.showsSecurityLevel()) {
        row.lastField = LastField::kSecurityLevel;
        row.lastFieldValue = user.securityLevel;
    } else {
        row.lastField = user.callCount == 0 ? LastField::kNewCaller : LastField::kCalls;
        row.lastFieldValue = user.callCount;
    }
    return row;
}

// A free node's row; fails when its pair of ZAVI.CFG cannot be read.
Result<NodeRow> gatherFreeNodeRow(const RowInputs& inputs, Progress& progress, int nodeNumber) {
    progress.nodeMessage(nodeNumber);
    const Result<NodeTextPair> pair = nextNodePair(inputs.configFile);
    if (!pair) {
        return pair.error();
    }
    progress.stepMessage("Writing no caller msg.");

    NodeRow row;
    row.node = nodeNumber;
    takeFreeNodeText(row, inputs, *pair);
    return row;
}

}  // namespace

Activity activityOf(std::uint8_t code) {
    const char upper = upperCaseLetter(static_cast<char>(code));
    for (const ActivityEntry& entry : kActivities) {
        if (entry.code == upper) {
            return Activity{entry.text, true};
        }
    }
    return Activity{kUnknownActivity, false};
}

std::string lastFieldText(const NodeRow& row) {
    return row.lastField == LastField::kNewCaller ? std::string(kNewCallerText)
                                                  : std::to_string(row.lastFieldValue);
}

Status gatherNodeRows(const RowInputs& inputs, const std::function<void(const NodeRow&)>& take) {
    Progress& progress = inputs.progress;
    // The rows end for the screen on every way out of the loop.
    struct Rows {
        explicit Rows(Progress& told) : progress(told) { progress.rowsStarted(); }
        ~Rows() { progress.rowsFinished(); }
        Rows(const Rows&) = delete;
        Rows& operator=(const Rows&) = delete;
        Progress& progress;
    } rows(progress);

    // The count is tested after the row, so node 1 always gets one. The loop
    // counts in int: a node count of 32767 must not wrap the number around.
    const int nodeCount = parseNumber(inputs.config.nodeCountText);
    LockWait wait{inputs.platform};
    for (int node = 1;; ++node) {
        const NodeStatusRecord status = readNodeStatus(inputs.statusFile, progress, wait);
        const Result<NodeRow> row = status.userIndex >= 0
                                        ? gatherCallerRow(inputs, progress, wait, node, status)
                                        : gatherFreeNodeRow(inputs, progress, node);
        // A node's pair that could not be read ends the rows: the rows after
        // it would no longer be sure to show their own node's texts.
        if (!row) {
            return row.error();
        }
        take(*row);
        if (node + 1 > nodeCount) {
            return Status();
        }
    }
}

}  // namespace zavi
