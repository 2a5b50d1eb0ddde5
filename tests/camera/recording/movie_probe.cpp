/*
 * Reads a movie back for the tests: it opens the file with libavformat, takes the best video
 * stream's brand, codec, size and duration, then decodes every packet of that stream and records
 * each picture's time, key flag and, on request, its luma plane. The encoder profile is read from
 * the decoder once decoding is done, and the top-level boxes come from a separate raw walk over
 * the file's bytes. When the file cannot be opened or holds no video stream, the result is empty.
 */
#include "movie_probe.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <cstring>
#include <fstream>

namespace tarnel::test
{
namespace
{

// Each box starts with a 32-bit big-endian size and a four-character type; the walk ends at end of
// file, at a size of 0 (a box that runs to the end) or at a size smaller than its own header.
std::vector<std::string> readTopLevelBoxes(const std::string &path)
{
    std::vector<std::string> boxes;
    std::ifstream in(path, std::ios::binary);
    for (;;) {
        unsigned char header[16];
        if (!in.read(reinterpret_cast<char *>(header), 8))
            break;
        std::uint64_t size =
            (std::uint64_t(header[0]) << 24) | (header[1] << 16) | (header[2] << 8) | header[3];
        // The type is recorded before the size is checked, so the box the walk stops at is still
        // listed.
        boxes.emplace_back(reinterpret_cast<char *>(header + 4), 4);
        std::uint64_t headerSize = 8;
        // A size of 1 means a 64-bit size follows the type, making the header 16 bytes instead of
        // 8.
        if (size == 1) {
            if (!in.read(reinterpret_cast<char *>(header + 8), 8))
                break;
            size = 0;
            for (int i = 8; i < 16; ++i)
                size = (size << 8) | header[i];
            headerSize = 16;
        }
        if (size == 0 || size < headerSize)
            break;
        // The body is skipped; a seek past the end makes the next read fail and ends the loop.
        in.seekg(std::streamoff(size - headerSize), std::ios::cur);
    }
    return boxes;
}

} // namespace

std::optional<MovieProbe> probeMovie(const std::string &path, bool keepLuma)
{
    AVFormatContext *format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0)
        return std::nullopt;
    std::optional<MovieProbe> probe;
    // A negative index means no video stream, and the probe stays empty.
    int streamIndex = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (streamIndex >= 0) {
        probe.emplace();
        AVStream *stream = format->streams[streamIndex];
        if (AVDictionaryEntry *brand = av_dict_get(format->metadata, "major_brand", nullptr, 0))
            probe->majorBrand = brand->value;
        probe->codecName = avcodec_get_name(stream->codecpar->codec_id);
        probe->width = stream->codecpar->width;
        probe->height = stream->codecpar->height;
        // The duration is counted in AV_TIME_BASE units, so 1,500,000 becomes 1.5 seconds; unknown
        // or zero leaves 0.
        if (format->duration > 0)
            probe->durationSeconds = double(format->duration) / AV_TIME_BASE;

        const AVCodec *codec = avcodec_find_decoder(stream->codecpar->codec_id);
        AVCodecContext *decoder = avcodec_alloc_context3(codec);
        avcodec_parameters_to_context(decoder, stream->codecpar);
        avcodec_open2(decoder, codec, nullptr);
        AVPacket *packet = av_packet_alloc();
        AVFrame *frame = av_frame_alloc();
        // Pulls every frame the decoder has ready, because it may hold frames back before
        // releasing them.
        auto drain = [&] {
            while (avcodec_receive_frame(decoder, frame) == 0) {
                DecodedPicture picture;
                picture.ptsSeconds = double(frame->best_effort_timestamp) * av_q2d(stream->time_base);
                picture.keyFrame = frame->key_frame;
                picture.width = frame->width;
                picture.height = frame->height;
                if (keepLuma) {
                    // Rows are copied one at a time because linesize can be wider than the
                    // picture.
                    picture.luma.resize(std::size_t(frame->width) * frame->height);
                    for (int y = 0; y < frame->height; ++y)
                        std::memcpy(&picture.luma[std::size_t(y) * frame->width],
                                    frame->data[0] + std::ptrdiff_t(y) * frame->linesize[0], frame->width);
                }
                probe->pictures.push_back(std::move(picture));
                av_frame_unref(frame);
            }
        };
        while (av_read_frame(format, packet) >= 0) {
            if (packet->stream_index == streamIndex)
                avcodec_send_packet(decoder, packet);
            av_packet_unref(packet);
            drain();
        }
        // An empty packet marks the end of the stream, so frames the decoder still holds come out.
        avcodec_send_packet(decoder, nullptr);
        drain();
        // Read once decoding is done; for H.264 High it is 100.
        probe->profile = decoder->profile;
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&decoder);
        probe->topLevelBoxes = readTopLevelBoxes(path);
    }
    avformat_close_input(&format);
    return probe;
}

} // namespace tarnel::test
