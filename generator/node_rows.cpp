#include "generator/node_rows.h"

#include <string>
#include <string_view>

#include "common/config.h"
#include "generator/bulletin.h"
#include "generator/progress_screen.h"
#include "generator/run_context.h"

namespace zavi {

namespace {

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

}  // namespace

void writeNodeRows(RunContext& run, Platform& platform, ProgressScreen& progress) {
    const RowInputs inputs{run, platform, run.drop.callerSecurityLevel, &progress};
    gatherNodeRows(inputs, [&](const NodeRow& row) {
        beginRow(run.bulletin);
        if (row.hasCaller) {
            writeCallerRow(run, row);
        } else {
            writeNoCallerRow(run, row);
        }
        endRow(run.bulletin);
    });
}

void writeCallerRow(RunContext& run, const NodeRow& row) {
    const ColourSet& colours = run.config.colours;
    BulletinWriter& bulletin = run.bulletin;

    const std::string name = leftAligned(row.name, 21);
    writeElement(bulletin, " " + name, " " + colourSequence(colours[kNameColour]) + name);
    const std::string city = leftAligned(row.city, 20);
    writeElement(bulletin, " " + city, " " + colourSequence(colours[kFromColour]) + city);

    const std::string activity = leftAligned(row.activity, 19);
    if (row.activityKnown) {
        writeElement(bulletin, " " + activity,
                     " " + colourSequence(colours[kActivityColour]) + activity);
    } else {
        writeElement(bulletin, " " + activity, " \033[1;31;5m" + activity + "\033[0m");
    }

    const std::string node = number(row.node, 3);
    writeElement(bulletin, node, colourSequence(colours[kNodeColour]) + node);

    const std::string speed = rightAligned(row.speed, 6);
    writeElement(bulletin, " " + speed, " " + colourSequence(colours[kSpeedColour]) + speed);

    const std::string last = rightAligned(lastFieldText(row), 4);
    writeElement(bulletin, " " + last + "\r\n",
                 " " + colourSequence(colours[kLastFieldColour]) + last + "\r\n");
}

void writeNoCallerRow(RunContext& run, const NodeRow& row) {
    BulletinWriter& bulletin = run.bulletin;
    const std::string words = leftAligned(kNoCallerWords, 21);
    writeElement(bulletin, " " + words, " \033[0m" + words);
    const std::string text = " " + leftAligned(row.freeNodeText, 40);
    writeElement(bulletin, text, text);
    const std::string node = number(row.node, 3);
    writeElement(bulletin, node + "\r\n",
                 colourSequence(run.config.colours[kNodeColour]) + node + "\r\n");
}

}  // namespace zavi
