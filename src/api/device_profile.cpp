/*
 * Holds a device profile as fixed JSON text and parses it once, on the first call, into an object
 * that later calls share. The text is a raw string without a delimiter of its own, so it must not
 * contain a closing parenthesis directly followed by a double quote. Its line breaks stand between
 * JSON tokens, where they are plain white space; one inside a quoted value would make the text
 * invalid.
 */
#include "play_api.h"

namespace {

// Key orders and the repeated entries are what servers have always been sent.
constexpr const char *kDeviceProfile = R"({"DeviceProfile":{
"SubtitleProfiles":[
 {"Method":"Embed","Format":"ass"},
 {"Format":"ssa","Method":"Embed"},
 {"Format":"subrip","Method":"Embed"},
 {"Format":"sub","Method":"Embed"},
 {"Method":"Embed","Format":"pgssub"},
 {"Method":"Embed","Format":"DVDSUB"},
 {"Method":"Embed","Format":"VOBSUB"},
 {"Format":"subrip","Method":"External"},
 {"Method":"External","Format":"sub"},
 {"Method":"External","Format":"ass"},
 {"Format":"ssa","Method":"External"},
 {"Method":"External","Format":"vtt"},
 {"Method":"External","Format":"ass"},
 {"Format":"ssa","Method":"External"}],
"CodecProfiles":[
 {"Codec":"h264","Type":"Video","ApplyConditions":[
  {"Property":"IsAnamorphic","Value":"true","Condition":"NotEquals","IsRequired":false},
  {"IsRequired":false,"Value":"high|main|baseline|constrained baseline","Condition":"EqualsAny","Property":"VideoProfile"},
  {"IsRequired":false,"Value":"80","Condition":"LessThanEqual","Property":"VideoLevel"},
  {"IsRequired":false,"Value":"true","Condition":"NotEquals","Property":"IsInterlaced"}]},
 {"Codec":"hevc","ApplyConditions":[
  {"Property":"IsAnamorphic","Value":"true","Condition":"NotEquals","IsRequired":false},
  {"IsRequired":false,"Value":"high|main|main 10","Condition":"EqualsAny","Property":"VideoProfile"},
  {"Property":"VideoLevel","Value":"175","Condition":"LessThanEqual","IsRequired":false},
  {"IsRequired":false,"Value":"true","Condition":"NotEquals","Property":"IsInterlaced"}],"Type":"Video"}],
"MaxStreamingBitrate":40000000,
"TranscodingProfiles":[
 {"Container":"ts","AudioCodec":"aac,mp3,wav,ac3,eac3,flac,opus","VideoCodec":"hevc,h264,mpeg4",
  "BreakOnNonKeyFrames":true,"Type":"Video","MaxAudioChannels":"6","Protocol":"hls","Context":"Streaming",
  "MinSegments":2}],
"DirectPlayProfiles":[
 {"Container":"mov,fmp4,mp3,mpegts,flac,3gp,aac,flv,ogg,wav,mp4,mkv,ts,hls,webm","Type":"Video",
  "VideoCodec":"h263,av1,mpeg4,h264,mpeg1video,mpeg2video,hevc,dvhe,dvh1,h264,hevc,hev1,mpeg4,vp8,vp9",
  "AudioCodec":"aac,mp1,alac,mp2,mp4als,mp3,vorbis,wav,ac3,eac3,mlp,flac,truehd,dts,dca,opus,pcm,pcm_s24le,pcm_s8,pcm_s16be,pcm_s16le,pcm_s24le,pcm_s32le,pcm_f32le,pcm_alaw,pcm_mulaw"}],
"ResponseProfiles":[{"MimeType":"video/mp4","Type":"Video","Container":"m4v"}],
"ContainerProfiles":[],
"MusicStreamingTranscodingBitrate":40000000,
"MaxStaticBitrate":40000000}})";

} // namespace

// The reference stays valid until the program's static objects are destroyed, and the profile sits
// under the single top-level key DeviceProfile.
const kv::Json &deviceProfile()
{
    // A function-local static is initialised once even when several threads call at the same time.
    // Should the parse throw, it stays uninitialised and the next call parses again.
    static const kv::Json profile = kv::parse(std::string_view(kDeviceProfile));
    return profile;
}
