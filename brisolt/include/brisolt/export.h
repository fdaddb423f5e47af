#ifndef BRISOLT_EXPORT_H
#define BRISOLT_EXPORT_H

/* Brisolt is built with hidden visibility; exported names carry BRISOLT_API. */
#if defined(BRISOLT_BUILDING)
#define BRISOLT_API __attribute__((visibility("default")))
#else
#define BRISOLT_API
#endif

#endif
