// Every text the module shows the host about itself.
#pragma once

namespace rorovidu {

inline constexpr unsigned kPluginVersion = 0x2500;
// These arrays have static storage, so a pointer to one stays valid for as long as the module is
// loaded.
inline constexpr char kPluginDescription[] =
    "Ogg Vorbis aotuv beta4.51 Encoder for Sound Player Verinde [051107]";
inline constexpr char kPluginAuthor[] = "The RoRovidu developers";
inline constexpr char kPluginHomePage[] = "https://rorovidu.invalid/";
inline constexpr char kPluginShortName[] = "Ogg Vorbis aotuv beta4.51 Encoder [051107]";

// class_table.cpp pairs names and extensions by position: plain with "ogg", RIFF with "wav".
inline constexpr char kPlainClassName[] = "Ogg Vorbis aotuv beta4.51 Encoder";
inline constexpr char kRiffClassName[] = "RIFF Ogg Vorbis File aotuv beta4.51 Encoder";
inline constexpr char kPlainExtension[] = "ogg";
inline constexpr char kRiffExtension[] = "wav";

}  // namespace rorovidu
