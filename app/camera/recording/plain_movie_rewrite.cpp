// Turns the fragmented movie written during recording into an ordinary one: the same packets,
// no re-encoding, one index (moov) at the end, through a hidden temporary file in the same
// folder that is renamed over the original only once it is complete.

#include "app/camera/recording/ffmpeg_movie_writer.h"
#include "app/camera/recording/movie_avio.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <filesystem>

namespace tarnel
{
namespace
{

std::string temporaryPathFor(const std::string &path)
{
    std::filesystem::path target(path);
    return (target.parent_path() / ("." + target.filename().string() + ".finishing")).string();
}

struct InputCloser {
    void operator()(AVFormatContext *f) const { avformat_close_input(&f); }
};
struct OutputDeleter {
    void operator()(AVFormatContext *f) const { avformat_free_context(f); }
};

std::optional<MovieWriteError> copyPackets(AVFormatContext *input, AVFormatContext *output)
{
    AVPacket *packet = av_packet_alloc();
    std::optional<MovieWriteError> error;
    for (;;) {
        int result = av_read_frame(input, packet);
        if (result == AVERROR_EOF)
            break;
        if (result < 0) {
            error = MovieWriteError{MovieWriteFailure::WriteFailed, "the recorded movie cannot be read back"};
            break;
        }
        if (packet->stream_index != 0) {
            av_packet_unref(packet);
            continue;
        }
        av_packet_rescale_ts(packet, input->streams[0]->time_base, output->streams[0]->time_base);
        packet->pos = -1;
        result = av_write_frame(output, packet);
        av_packet_unref(packet);
        if (result < 0) {
            error = MovieWriteError{MovieWriteFailure::WriteFailed, "the movie cannot be rewritten"};
            break;
        }
    }
    av_packet_free(&packet);
    return error;
}

} // namespace

std::optional<MovieWriteError> rewriteAsPlainMovie(const std::string &path, MovieContainer container,
                                                   MovieFileSystem &fileSystem)
{
    AVFormatContext *rawInput = nullptr;
    if (avformat_open_input(&rawInput, path.c_str(), nullptr, nullptr) < 0)
        return MovieWriteError{MovieWriteFailure::WriteFailed, "the recorded movie cannot be read back"};
    std::unique_ptr<AVFormatContext, InputCloser> input(rawInput);
    if (input->nb_streams < 1 || input->streams[0]->codecpar->codec_type != AVMEDIA_TYPE_VIDEO)
        return MovieWriteError{MovieWriteFailure::WriteFailed, "the recorded movie has no video"};

    std::string temporaryPath = temporaryPathFor(path);
    MovieFileOpenResult file = fileSystem.create(temporaryPath);
    if (!file.file)
        return movieWriteErrorForErrno(file.error, "the movie cannot be rewritten");
    std::optional<MovieWriteError> error;
    {
        MovieAvio io(std::move(file.file));
        AVFormatContext *rawOutput = nullptr;
        avformat_alloc_output_context2(&rawOutput, nullptr, muxerName(container), nullptr);
        std::unique_ptr<AVFormatContext, OutputDeleter> output(rawOutput);
        output->pb = io.context();
        output->flags |= AVFMT_FLAG_CUSTOM_IO;
        AVStream *stream = avformat_new_stream(output.get(), nullptr);
        avcodec_parameters_copy(stream->codecpar, input->streams[0]->codecpar);
        stream->codecpar->codec_tag = 0;
        stream->time_base = input->streams[0]->time_base;
        if (avformat_write_header(output.get(), nullptr) < 0)
            error = MovieWriteError{MovieWriteFailure::WriteFailed, "the movie cannot be rewritten"};
        if (!error)
            error = copyPackets(input.get(), output.get());
        if (!error && av_write_trailer(output.get()) < 0)
            error = MovieWriteError{MovieWriteFailure::WriteFailed, "the movie cannot be rewritten"};
        if (int closeError = io.close(); closeError != 0)
            error = movieWriteErrorForErrno(closeError, "the movie cannot be rewritten");
    }
    if (!error) {
        if (int renameError = fileSystem.rename(temporaryPath, path); renameError != 0)
            error = movieWriteErrorForErrno(renameError, "the movie cannot be renamed");
    }
    if (error)
        fileSystem.remove(temporaryPath);
    return error;
}

} // namespace tarnel
