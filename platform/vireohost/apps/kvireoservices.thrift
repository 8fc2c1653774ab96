// Commands for the document applications.
namespace cpp quelm.kvireo

service kvireoservices {
    map<string, string> applyFabelResource(1: string command, 2: string argument)
}
