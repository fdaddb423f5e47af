/*
 * Rethrows the exception in flight so that an ordered chain of handlers can turn its type into an
 * exit status and a text.
 */
#include "driver/run/error_status.hpp"

#include <exception>

#include "driver/base/allocation.hpp"

namespace galevox {

ErrorStatus currentErrorStatus(const InputRefusal &refusal) {
  try {
    // With no exception being handled, a bare throw calls std::terminate.
    throw;
  } catch (const InputError &e) {
    return {kUsageStatus, refusal(e)};
  } catch (const BoxReadError &e) {
    return {kUsageStatus, e.what()};
  } catch (const FolderError &e) {
    return {kFailureStatus, "cannot create the folder " + e.describe()};
  } catch (const LockError &e) {
    return {kFailureStatus, e.describe()};
  } catch (const FileError &e) {
    return {kFailureStatus, "cannot write " + e.describe()};
  } catch (const std::exception &e) { // BoxFileError, BoxValueError, MemoryError, ...
    // Handlers are tried in order, so this general one stays behind the named types.
    return {kFailureStatus, failureText(e)};
  } catch (...) {
    return {kFailureStatus, "unexpected error"};
  }
}

} // namespace galevox
