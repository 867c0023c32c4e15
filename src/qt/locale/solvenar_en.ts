<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>TalvernGUI</name>
    <message numerus="yes">
        <source>%n active connection(s) to Solvenar network</source>
        <translation>
            <numerusform>%n active connection to Solvenar network</numerusform>
            <numerusform>%n active connections to Solvenar network</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n second(s) ago</source>
        <translation>
            <numerusform>%n second ago</numerusform>
            <numerusform>%n seconds ago</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n minute(s) ago</source>
        <translation>
            <numerusform>%n minute ago</numerusform>
            <numerusform>%n minutes ago</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n hour(s) ago</source>
        <translation>
            <numerusform>%n hour ago</numerusform>
            <numerusform>%n hours ago</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n day(s) ago</source>
        <translation>
            <numerusform>%n day ago</numerusform>
            <numerusform>%n days ago</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>~%n block(s) remaining</source>
        <translation>
            <numerusform>~%n block remaining</numerusform>
            <numerusform>~%n blocks remaining</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TransactionDesc</name>
    <message numerus="yes">
        <source>Open for %n block(s)</source>
        <translation>
            <numerusform>Open for %n block</numerusform>
            <numerusform>Open for %n blocks</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>, broadcast through %n node(s)</source>
        <translation>
            <numerusform>, broadcast through %n node</numerusform>
            <numerusform>, broadcast through %n nodes</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>matures in %n more block(s)</source>
        <translation>
            <numerusform>matures in %n more block</numerusform>
            <numerusform>matures in %n more blocks</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TransactionTableModel</name>
    <message numerus="yes">
        <source>Open for %n block(s)</source>
        <translation>
            <numerusform>Open for %n block</numerusform>
            <numerusform>Open for %n blocks</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Mined balance will be available when it matures in %n more block(s)</source>
        <translation>
            <numerusform>Mined balance will be available when it matures in %n more block</numerusform>
            <numerusform>Mined balance will be available when it matures in %n more blocks</numerusform>
        </translation>
    </message>
</context>
</TS>
