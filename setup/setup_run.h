// The state of one run of the setup program, from the directory step to the
// write-back. The fixed part of ZAVI.CFG is held as both programs hold it
// (common/config.h), every field as the text that is written back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "common/config.h"
#include "common/line_reader.h"
#include "setup/config_directory.h"

namespace zavi {

struct SetupRun {
    Configuration config;
    ConfigDirectory configDirectory;  // as the dialogue shows and confirms it
    ConfigFiles files;                // where the files of that directory are
    std::int16_t nodeCount = 0;
    bool newFile = false;                       // ZAVI.CFG was not found beside the generator
    bool loadedFile = false;                    // an existing ZAVI.CFG was read
    LineReader configFile;                      // while loadedFile: ZAVI.CFG after its 13th line
    std::unique_ptr<OutputFile> temporaryFile;  // ZAVI.TMP, open for writing
    bool temporaryExists = false;   // ZAVI.TMP was created by this run and is still there
    int spinnerFrame = 0;           // the next frame of the copy spinner
    bool terminalRestored = false;  // endRun has given the whole screen back
};

}  // namespace zavi
