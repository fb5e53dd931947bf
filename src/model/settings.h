#pragma once
// Settings: the in-memory mirror of the settings file, one field per key and
// named as its key; WindowAndPort: the keys whose values live with the main
// window and the serial control rather than here.
//
// A new record holds every key's default, set by its constructor from the
// key table (model/settingskeys.h), which also gives each key's name, kind,
// range and stored form; a field's braces only make sure that nothing is
// ever left undefined.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/palette.h"

namespace nb {

struct Settings {
    Settings();

    std::string Modem_Initialization_String{};
    int16_t Modem_used{};
    std::string Terminal_Settings{};
    int16_t Start_Of_Information{};
    double File_Length{};  // fraction of a day
    std::string File_Char{};
    std::string Log_File_Path{};
    int16_t Status_Log{};
    int16_t Enable_Zip{};
    int16_t Del_After_Zip{};
    std::string Zip_File_Path{};
    std::string Zip_Exe{};
    std::string Main_Caption{};
    int32_t Backscatter_X_Low_Value{};
    int32_t Backscatter_X_High_Value{};
    int16_t Backscatter_X_User_Defined{};
    int32_t Backscatter_Y_Low_Value{};
    int32_t Backscatter_Y_High_Value{};
    int16_t Backscatter_Y_User_Defined{};
    int16_t Backscatter_Mode{};
    int16_t Backscatter_Averages{};
    int16_t Back_Draw_Width{};
    int16_t Step_Linear{};
    int16_t Back_Step_Linear{};
    int16_t Units{};  // 0 feet, 1 metres
    int16_t Cloud_Show_Grid{};
    int16_t Backscatter_Show_Grid{};
    int32_t Clouds_Y_Low_Value{};
    int32_t Clouds_Y_High_Value{};
    int16_t Clouds_Y_User_Defined{};
    std::array<int32_t, 5> Clouds_Limit{};
    std::array<Colour, 5> Clouds_Color{};
    // Cloudhit_Color, Vertical_V_Color, Highest_S_Color
    std::array<Colour, 3> HitColor{};
    int16_t Chit_Point_Size{};
    int16_t Cloudmode{};  // 0 intensity, 1 hits, 2 both
    int16_t SavedCloudmode{};  // the Cloudmode read or restored last
    int16_t Compress{};  // 0, 1, 2
    double Split_Ratio{};  // share of the width; the file holds tenths
    int16_t Cloud_Amount{};
    int16_t Show_Sky_Cond{};
    int16_t Sky_Cond_On_Top{};
    int16_t Sky_Win_Top{};
    int16_t Sky_Win_Left{};
    int16_t Sky_Win_Height{};
    int16_t Sky_Win_Width{};
    int16_t CEILOMETER{};
    // A type code in the file that is none of the six. The program runs as
    // NX17 meanwhile, but saving writes this code back, so a file from a
    // newer installation is not rewritten behind the operator's back; once
    // the operator chooses a type (chooseCeilometer) the choice is saved.
    std::optional<int16_t> UnknownCeilometer;
    int16_t Message_Interval{};  // seconds x (Compress + 1)
    int16_t Port_open{};
    int16_t Log_on{};

    int compressFactor() const { return Compress == 1 ? 2 : Compress == 2 ? 3 : 1; }
    void chooseCeilometer(int16_t code) {
        CEILOMETER = code;
        UnknownCeilometer.reset();
    }
};

struct WindowAndPort {
    // The defaults that do not depend on the screen; the main window's size
    // is given by start-up, which knows the screen.
    WindowAndPort();

    int16_t WindowState{};  // 0 normal, 1 minimised, 2 maximised
    float Top{}, Left{}, Width{}, Height{};  // twips
    std::string Comm_Settings{};
    int16_t Comm_Port{};
};

}  // namespace nb
