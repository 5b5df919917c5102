/* bare_submission: the least a print program must do with libcups, as the floor for kestor's
 * batch print: find the default destination and its paper, create a job and stream a PDF. */
#include <cups/cups.h>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

static int Fail(const char* what) {
  fprintf(stderr, "bare_submission: %s: %s\n", what, cupsLastErrorString());
  return 1;
}

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: bare_submission FILE.pdf\n");
    return 2;
  }
  cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, NULL, NULL);
  if (dest == NULL) return Fail("no default destination");
  cups_dinfo_t* info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest);
  if (info == NULL) return Fail("no destination information");
  /* A queue without a driver reports no paper; a printing program takes A4 then. */
  cups_size_t size;
  cupsGetDestMediaDefault(CUPS_HTTP_DEFAULT, dest, info, CUPS_MEDIA_FLAGS_DEFAULT, &size);
  int job = 0;
  if (cupsCreateDestJob(CUPS_HTTP_DEFAULT, dest, info, &job, "bare", 0, NULL) >
      IPP_STATUS_OK_EVENTS_COMPLETE)
    return Fail("job refused");
  if (cupsStartDestDocument(CUPS_HTTP_DEFAULT, dest, info, job, "bare", CUPS_FORMAT_PDF, 0, NULL,
                            1) != HTTP_STATUS_CONTINUE)
    return Fail("document refused");
  int fd = open(argv[1], O_RDONLY);
  if (fd < 0) {
    perror(argv[1]);
    return 1;
  }
  static char chunk[64 * 1024];
  ssize_t n;
  while ((n = read(fd, chunk, sizeof chunk)) > 0) {
    if (cupsWriteRequestData(CUPS_HTTP_DEFAULT, chunk, (size_t)n) != HTTP_STATUS_CONTINUE)
      return Fail("document not taken");
  }
  close(fd);
  if (cupsFinishDestDocument(CUPS_HTTP_DEFAULT, dest, info) > IPP_STATUS_OK_EVENTS_COMPLETE)
    return Fail("document not accepted");
  cupsFreeDestInfo(info);
  cupsFreeDests(1, dest);
  return 0;
}
