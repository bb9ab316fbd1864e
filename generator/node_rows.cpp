#include "generator/node_rows.h"

#include <array>
#include <string>
#include <string_view>

#include "common/config.h"
#include "generator/bulletin.h"
#include "generator/drop_file.h"
#include "generator/progress_screen.h"
#include "generator/run_context.h"

namespace zavi {

namespace {

struct Activity {
    char code;
    std::string_view text;  // 20 characters, the first a blank
};

// Searched in this order; letters match in either case.
constexpr std::array<Activity, 11> kActivities{{
    {'L', " Logging On         "},
    {'D', " In a Door          "},
    {'F', " Viewing a File List"},
    {'T', " Transferring a File"},
    {'R', " Using Message Base "},
    {'N', " In Node Chat  (Acc)"},
    {'C', " Chatting with Sysop"},
    {'U', " Unavailable        "},
    {'Q', " In a Questionnaire "},
    {'W', " In Node Chat  (Req)"},
    {'\0', " Available for Chat "},
}};

constexpr std::string_view kUnknownActivity = " Error - tell Sysop!";

std::string colourSequence(std::string_view code) {
    return "\033[" + std::string(code) + "m";
}

// "%-Ns": the text filled with blanks to `width`; a longer text stays whole.
std::string leftAligned(std::string_view text, std::size_t width) {
    std::string result(text);
    if (result.size() < width) {
        result.append(width - result.size(), ' ');
    }
    return result;
}

// "%Ns": blanks in front of the text up to `width`; a longer text stays whole.
std::string rightAligned(std::string_view text, std::size_t width) {
    std::string result(text);
    if (result.size() < width) {
        result.insert(0, width - result.size(), ' ');
    }
    return result;
}

std::string number(int value, std::size_t width) {
    return rightAligned(std::to_string(value), width);
}

const Activity* findActivity(std::uint8_t code) {
    const char upper =
        code >= 'a' && code <= 'z' ? static_cast<char>(code - 'a' + 'A') : static_cast<char>(code);
    for (const Activity& activity : kActivities) {
        if (activity.code == upper) {
            return &activity;
        }
    }
    return nullptr;
}

}  // namespace

void writeNodeRows(RunContext& run, Platform& platform, ProgressScreen& progress) {
    // The count is tested after the row, so node 1 always gets one. The loop
    // counts in int: a node count of 32767 must not wrap the number around.
    for (int node = 1;; ++node) {
        run.nodeNumber = static_cast<std::int16_t>(node);
        beginRow(run.bulletin);
        const NodeStatusRecord status = readNodeStatus(run, progress);
        if (status.userIndex >= 0) {
            const UserRecord user = readUserRecord(run, progress, status.userIndex);
            writeCallerRow(run, platform, progress, node, status, user);
        } else {
            writeNoCallerRow(run, progress, node);
        }
        endRow(run.bulletin);
        // A node's pair that could not be read ends the run: the rows after
        // it would no longer be sure to show their own node's texts.
        if (run.errorState != kNoError || node + 1 > run.nodeCount) {
            break;
        }
    }
}

void writeCallerRow(RunContext& run, Platform& platform, ProgressScreen& progress, int nodeNumber,
                    const NodeStatusRecord& status, const UserRecord& user) {
    const ColourSet& colours = run.config.colours;
    BulletinWriter& bulletin = run.bulletin;

    clearStepPane(progress);
    showNodeMessage(progress, nodeNumber);

    const std::string name = leftAligned(user.name, 21);
    writeElement(bulletin, " " + name, " " + colourSequence(colours[kNameColour]) + name);
    const std::string city = leftAligned(user.city, 20);
    writeElement(bulletin, " " + city, " " + colourSequence(colours[kFromColour]) + city);

    // Not shown in a caller row; read so that pair n stays with node n.
    readNodeTextPair(run.configFile);
    if (run.configFile.failed) {
        run.errorState = kConfigNotRead;
        return;
    }

    if (const Activity* activity = findActivity(status.activityCode)) {
        writeElement(
            bulletin, activity->text,
            " " + colourSequence(colours[kActivityColour]) + std::string(activity->text.substr(1)));
    } else {
        writeElement(bulletin, kUnknownActivity,
                     " \033[1;31;5m" + std::string(kUnknownActivity.substr(1)) + "\033[0m");
    }

    const std::string node = number(nodeNumber, 3);
    writeElement(bulletin, node, colourSequence(colours[kNodeColour]) + node);

    const std::string speed =
        rightAligned(readSpeedText(run.config.workDirectory, nodeNumber, platform, progress), 6);
    showStepMessage(progress, "Checking Sec or Times.");
    writeElement(bulletin, " " + speed, " " + colourSequence(colours[kSpeedColour]) + speed);

    std::string last;
    if (run.config.showsSecurityLevel()) {
        last = number(user.securityLevel, 4);
    } else if (user.callCount == 0) {
        last = "New!";
    } else {
        last = number(user.callCount, 4);
    }
    writeElement(bulletin, " " + last + "\r\n",
                 " " + colourSequence(colours[kLastFieldColour]) + last + "\r\n");
}

void writeNoCallerRow(RunContext& run, ProgressScreen& progress, int nodeNumber) {
    BulletinWriter& bulletin = run.bulletin;

    showNodeMessage(progress, nodeNumber);
    const NodeTextPair pair = readNodeTextPair(run.configFile);
    if (run.configFile.failed) {
        run.errorState = kConfigNotRead;
        return;
    }
    writeElement(bulletin, " No caller this node  ", " \033[0mNo caller this node  ");

    showStepMessage(progress, "Writing no caller msg.");
    const std::string text = run.drop.callerSecurityLevel < pair.privateLevel
                                 ? std::string(" You do not have access to this node.    ")
                                 : " " + leftAligned(pair.noCallerText, 40);
    writeElement(bulletin, text, text);

    const std::string node = number(nodeNumber, 3);
    writeElement(bulletin, node + "\r\n",
                 colourSequence(run.config.colours[kNodeColour]) + node + "\r\n");
}

}  // namespace zavi
