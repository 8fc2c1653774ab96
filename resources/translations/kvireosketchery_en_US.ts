<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>KMindConvertPptJsApi</name>
    <message>
        <source>Save As</source>
        <translation>Save as</translation>
    </message>
    <message>
        <source>Microsoft PowerPoint File(*.pptx)</source>
        <translation>PowerPoint presentation (*.pptx)</translation>
    </message>
    <message>
        <source>Cancel export</source>
        <translation>The export was cancelled.</translation>
    </message>
    <message>
        <source>File is occupied</source>
        <translation>The file is in use by another program.</translation>
    </message>
</context>
<context>
    <name>KMindWaitingWidget</name>
    <message>
        <source>loading...</source>
        <translation>Loading…</translation>
    </message>
</context>
<context>
    <name>KRenameDlg</name>
    <message>
        <source>move to</source>
        <translation>Move to</translation>
    </message>
    <message>
        <source>file has be saved</source>
        <translation>Your diagram has been saved</translation>
    </message>
    <message>
        <source>confirm rename</source>
        <translation>Confirm</translation>
    </message>
    <message>
        <source>delete file</source>
        <translation>Delete file</translation>
    </message>
    <message>
        <source>Please confirm the file name and save location, which can be modified below.</source>
        <translation>You can change its name and its location before the tab closes.</translation>
    </message>
    <message>
        <source>Please input file name</source>
        <translation>Enter a file name</translation>
    </message>
    <message>
        <source>file name:</source>
        <translation>Name:</translation>
    </message>
    <message>
        <source>Enterprise Documents</source>
        <translation>Enterprise Documents</translation>
    </message>
    <message>
        <source>Cloud Documents</source>
        <translation>Cloud Documents</translation>
    </message>
    <message>
        <source>file pos:</source>
        <translation>Location:</translation>
    </message>
    <message>
        <source>file name can not be empty</source>
        <translation>Enter a file name.</translation>
    </message>
    <message>
        <source>Please confirm delete </source>
        <translation>Delete </translation>
    </message>
    <message>
        <source>, You can recover from the recycle bin after deletion.</source>
        <translation>? You can restore it from the recycle bin.</translation>
    </message>
    <message>
        <source>confirm</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>The account has changed, so this diagram is left as it is.</source>
        <translation>You have switched accounts, so this diagram was left as it is.</translation>
    </message>
</context>
<context>
    <name>KVireoSketcheryAPI</name>
    <message>
        <source>Slidra aigc is running, please wait it to end and try again</source>
        <translation>Slidra’s AI is busy. Wait until it has finished, then try again.</translation>
    </message>
    <message>
        <source>Save As</source>
        <translation>Save as</translation>
    </message>
    <message>
        <source>Select Dir</source>
        <translation>Choose a folder</translation>
    </message>
</context>
<context>
    <name>KVireoSketcheryHelper</name>
    <message>
        <source>network error!</source>
        <translation>The drive cannot be reached.</translation>
    </message>
    <message>
        <source>This name cannot be used.</source>
        <translation>This name cannot be used.</translation>
    </message>
    <message>
        <source>A name cannot hold control characters.</source>
        <translation>A name cannot contain control characters.</translation>
    </message>
    <message>
        <source>This name is not valid text.</source>
        <translation>This name contains characters that are not valid text.</translation>
    </message>
</context>
<context>
    <name>KVireoSketcheryPage</name>
    <message>
        <source>Sketchery</source>
        <translation>Sketchery</translation>
    </message>
</context>
<context>
    <name>KVireoSketcheryPage_Flow</name>
    <message>
        <source>Sketchery Flow</source>
        <translation>Flowchart</translation>
    </message>
</context>
<context>
    <name>KVireoSketcheryPage_Mind</name>
    <message>
        <source>Sketchery Mind</source>
        <translation>Mind map</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>ok</source>
        <translation>OK</translation>
    </message>
</context>
</TS>
