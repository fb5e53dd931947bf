#pragma once
// Settings: the in-memory mirror of the settings file, one field per key and
// named as its key. The values here are the defaults of an absent key; the
// settings layer fills the record at start-up and writes it back on save.
// Window geometry, Comm_Settings and Comm_Port are not fields here: they live
// with the main window and the serial control.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/palette.h"

namespace nb {

struct Settings {
    std::string Modem_Initialization_String;
    int16_t Modem_used = 0;  // 1/0
    std::string Terminal_Settings = "ROZER.TRM";
    int16_t Start_Of_Information = 87;
    double File_Length = 0.25;  // fraction of a day ("06:00")
    std::string File_Char = "A";
    std::string Log_File_Path;
    int16_t Status_Log = 0;     // 1/0
    int16_t Enable_Zip = 0;     // 1/0
    int16_t Del_After_Zip = 0;  // 1/0
    std::string Zip_File_Path;
    std::string Zip_Exe;
    std::string Main_Caption;
    int32_t Backscatter_X_Low_Value = -1000;
    int32_t Backscatter_X_High_Value = 1000;
    int16_t Backscatter_X_User_Defined = 0;  // -1/0
    int32_t Backscatter_Y_Low_Value = 0;
    int32_t Backscatter_Y_High_Value = 25500;
    int16_t Backscatter_Y_User_Defined = 0;  // -1/0
    int16_t Backscatter_Mode = 1;
    int16_t Backscatter_Averages = 5;
    int16_t Back_Draw_Width = 1;
    int16_t Step_Linear = 0;
    int16_t Back_Step_Linear = 0;
    int16_t Units = 0;            // 0 feet, 1 metres
    int16_t Cloud_Show_Grid = 0;  // 1/0
    int16_t Backscatter_Show_Grid = 0;  // 1/0
    int32_t Clouds_Y_Low_Value = 0;
    int32_t Clouds_Y_High_Value = 25500;
    int16_t Clouds_Y_User_Defined = 0;  // -1/0
    std::array<int32_t, 5> Clouds_Limit{100, 200, 350, 600, 1000};
    std::array<Colour, 5> Clouds_Color{16776960, 8421376, 16711680, 8388608, 0};
    // Cloudhit_Color, Vertical_V_Color, Highest_S_Color
    std::array<Colour, 3> HitColor{0, 16711680, 16776960};
    int16_t Chit_Point_Size = 1;
    int16_t Cloudmode = 0;  // 0 intensity, 1 hits, 2 both
    int16_t SavedCloudmode = 0;
    int16_t Compress = 0;   // 0, 1, 2
    double Split_Ratio = 0.5;  // file value divided by 10
    int16_t Cloud_Amount = 0;
    int16_t Show_Sky_Cond = 0;    // 1/0
    int16_t Sky_Cond_On_Top = 0;  // 1/0
    int16_t Sky_Win_Top = 0;
    int16_t Sky_Win_Left = 0;
    int16_t Sky_Win_Height = 4356;
    int16_t Sky_Win_Width = 5256;
    int16_t CEILOMETER = 17;
    // A type code in the file that is none of the six. The program runs as
    // NX17 meanwhile, but saving writes this code back, so a file from a
    // newer installation is not rewritten behind the operator's back; once
    // the operator chooses a type (chooseCeilometer) the choice is saved.
    std::optional<int16_t> UnknownCeilometer;
    int16_t Message_Interval = 15;  // seconds x (Compress + 1)
    int16_t Port_open = 0;  // 1/0
    int16_t Log_on = 0;     // 1/0

    int compressFactor() const { return Compress == 1 ? 2 : Compress == 2 ? 3 : 1; }
    void chooseCeilometer(int16_t code) {
        CEILOMETER = code;
        UnknownCeilometer.reset();
    }
};

}  // namespace nb
