// Records for the shell's cloud service.
namespace cpp quelm.nubo

struct NuboIpcArg {
    1: required string nameSpace
    2: required string method
    3: required map<string, string> argMap
}

struct DelRoamingRecordArg {
    1: required string fileId
    2: required bool isDeleteFile
    3: map<string, string> extraParam
}
