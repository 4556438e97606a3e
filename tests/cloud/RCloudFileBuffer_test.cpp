// The file stream buffer of the transfers, through the HTTP library's
// streams and in a request that the library sends again by itself.
#define _TURN_OFF_PLATFORM_STRING
#include <cpprest/containerstream.h>
#include <cpprest/http_client.h>
#include <gtest/gtest.h>

#include "cloud/RCloudFileBuffer.h"
#include "support/FakeHttpServer.h"
#include "support/TestEnv.h"

namespace {

namespace http = web::http;

std::string Bytes(size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 37 + i / 251) & 0xff);
  return bytes;
}

// What the buffer's stream gives when read to its end.
std::string ReadAll(const std::shared_ptr<RCloudFileBuffer>& file) {
  concurrency::streams::container_buffer<std::string> sink;
  RCloudFileBuffer::InputOf(file).read_to_end(sink).get();
  return sink.collection();
}

class CloudFileBuffer : public ::testing::Test {
 protected:
  std::string folder = TestEnv::MakeTempDir("filebuf");
  std::string path = folder + "/file.bin";
};

TEST_F(CloudFileBuffer, ReadsFromItsOffsetAndRewindsToIt) {
  const std::string content = Bytes(10000);
  ASSERT_TRUE(TestEnv::WriteBytes(path, content));
  struct Case {
    uint64_t offset;
    std::string rest;
  };
  const Case cases[] = {{0, content}, {4000, content.substr(4000)}, {10000, ""}, {12000, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    auto file = RCloudFileBuffer::OpenForRead(path, c.offset);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->size(), c.rest.size());
    EXPECT_TRUE(ReadAll(file) == c.rest);  // no byte dumps
    // Position 0 is the offset: a rewound stream sends the same bytes.
    auto stream = RCloudFileBuffer::InputOf(file);
    EXPECT_EQ(static_cast<int64_t>(stream.seek(0)), 0);
    EXPECT_TRUE(ReadAll(file) == c.rest);  // no byte dumps
    stream.seek(0, std::ios_base::end);
    EXPECT_EQ(static_cast<uint64_t>(stream.tell()), c.rest.size());
  }
  EXPECT_FALSE(RCloudFileBuffer::OpenForRead(folder + "/missing", 0));
}

TEST_F(CloudFileBuffer, AppendsAtTheEndAndReportsFailedWrites) {
  ASSERT_TRUE(TestEnv::WriteBytes(path, "head-"));
  {
    auto file = RCloudFileBuffer::OpenForAppend(path);
    ASSERT_TRUE(file);
    auto out = RCloudFileBuffer::OutputOf(file);
    out.print("body").get();
    out.write(static_cast<uint8_t>('!')).get();
    EXPECT_EQ(file->Written(), 5u);
    out.close().get();
    EXPECT_FALSE(file->can_write());
  }
  EXPECT_EQ(TestEnv::ReadBytes(path), "head-body!");
  auto made = RCloudFileBuffer::OpenForAppend(folder + "/new.bin");
  ASSERT_TRUE(made);
  RCloudFileBuffer::OutputOf(made).print("x").get();
  EXPECT_EQ(TestEnv::ReadBytes(folder + "/new.bin"), "x");
  EXPECT_FALSE(RCloudFileBuffer::OpenForAppend(folder + "/no/such/folder.bin"));
  // A write the disk refuses fails the stream's task, not the process.
  auto full = RCloudFileBuffer::OpenForAppend("/dev/full");
  ASSERT_TRUE(full);
  EXPECT_THROW(RCloudFileBuffer::OutputOf(full).print(std::string(8192, 'z')).get(),
               std::exception);
}

TEST_F(CloudFileBuffer, ABodySentAgainByTheLibraryStartsAtItsOffset) {
  const std::string content = Bytes(30000);
  ASSERT_TRUE(TestEnv::WriteBytes(path, content));
  // The library gives the first connection back to its pool on its own
  // thread, after the answer is handed over: the second request may go out
  // on a new connection, whose reset the library rightly reports rather
  // than resending. Such a try is made again; a bound only a failure
  // reaches.
  for (int attempt = 0; attempt < 50; ++attempt) {
    FakeHttpServer server;
    // The second request, on the kept connection, is reset: the library
    // sends it again on a new one, rewinding its body.
    server.Script({FakeHttpAnswer::Status(200),
                   FakeHttpAnswer::Behaviour(FakeHttpAnswer::Mode::kReset),
                   FakeHttpAnswer::Status(200)});
    http::client::http_client client(server.BaseUrl());
    http::http_response first = client.request(http::methods::GET, "/first").get();
    ASSERT_EQ(first.status_code(), 200);
    first.content_ready().wait();
    http::http_request put(http::methods::PUT);
    put.set_request_uri("/part");
    put.set_body(RCloudFileBuffer::InputOf(RCloudFileBuffer::OpenForRead(path, 12000)), 18000,
                 "application/octet-stream");
    try {
      ASSERT_EQ(client.request(put).get().status_code(), 200);
    } catch (const http::http_exception&) {
      // Reset on a connection of its own: not the case under test.
      ASSERT_EQ(server.Requests().size(), 2u);
      ASSERT_EQ(server.ConnectionCount(), 2u);
      continue;
    }
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_TRUE(requests[2].body == content.substr(12000));
    return;
  }
  FAIL() << "the second request never went out on the kept connection";
}

}  // namespace
