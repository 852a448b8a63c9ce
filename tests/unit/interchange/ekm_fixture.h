// A fresh program state for each Sketchmod-file test: a fixed clock that only
// moves when the program waits, the message file, an empty model and a
// private current directory, with helpers that write EKM files record by
// record.
#pragma once

#include <gtest/gtest.h>

#include "fresh_context.h"

#include <filesystem>
#include <string>
#include <vector>

#include "core/debug.h"
#include "core/encode.h"
#include "core/message.h"
#include "core/pathname.h"
#include "core/program.h"
#include "core/settings.h"
#include "db/dbio.h"
#include "db/dbm.h"
#include "db/model.h"
#include "engine/lines.h"
#include "interchange/ekm.h"
#include "interchange/interchange.h"
#include "platform/dos.h"
#include "values/bytes.h"
#include "interchange_fixture.h"
#include "work_folder.h"

namespace ravo::test {

using Bytes = std::vector<uint8_t>;

// A file being put together: the header, then records.
struct EkmFile {
    Bytes bytes = ekm_header_image(EkmHeader{});

    EkmFile& line(vec3 a, vec3 b, uint8_t layer = 0) {
        ekm_append(bytes, EkmLine{{7, layer, 0}, a, b});
        return *this;
    }
    // An arc about `centre` from the direction u (as long as the radius),
    // turning towards v by `swept` radians.
    EkmFile& arc(vec3 centre, vec3 u, vec3 v, float radius, float swept, float start = 0.0f) {
        EkmArc a;
        a.centre = centre;
        a.first_axis = u;
        a.second_axis = v;
        a.radius_field = -radius;
        a.start_angle = start;
        a.swept_angle = swept;
        ekm_append(bytes, a);
        return *this;
    }
    EkmFile& text(vec3 at, const std::string& t) {
        ekm_append(bytes, EkmText{{}, at, at, {0, 1, 0}, t});
        return *this;
    }
    EkmFile& raw(const Bytes& more) {
        bytes.insert(bytes.end(), more.begin(), more.end());
        return *this;
    }
};

class EkmTest : public InterchangeTest {
protected:
    void SetUp() override {
        fix_clock();
        set_listing_repaint({});
        msg_open(RAVO_DATA_DIR "/ravo.msg");
        set_program_directory(std::string(RAVO_DATA_DIR) + "/");
        db_new("SMALL");
        boxes.clear();
    }
    void TearDown() override {
        release_clock();
    }

    WorkFolder work_{"ravo-ekm"};
};

}  // namespace ravo::test
